#pragma once
// The own profile's editor of the in-game name: a small button that opens a field with Save
// and Cancel. Enter saves; Escape and Cancel put the current name back and close it.
#include <optional>
#include <string>

#include "platform/function.h"
#include "session/action.h"
#include "ui/component.h"

namespace mv::players {

struct InGameNameEditorProps {
  std::optional<std::string> currentName;
  std::string gameName;
  // After a successful save: the profile refetches the player and its record.
  mv::Function<void()> onSaved;
};

class InGameNameEditor : public ui::Widget<InGameNameEditorProps> {
 public:
  ui::Node render() override;

 protected:
  void onProps(const InGameNameEditorProps& previous) override;

 private:
  void save();
  void cancel();
  void toast(std::string text);

  bool expanded_ = false;
  std::string draft_;
  session::Action saving_{[this] { update(); }, [this](std::string text) { toast(std::move(text)); }};
};

}  // namespace mv::players
