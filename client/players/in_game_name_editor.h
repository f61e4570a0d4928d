#pragma once
// The own profile's editor of the in-game name: a small button that opens a field with Save
// and Cancel. Enter saves; Escape and Cancel put the current name back and close it.
#include <functional>
#include <optional>
#include <string>

#include "ui/component.h"

namespace mv::players {

struct InGameNameEditorProps {
  std::optional<std::string> currentName;
  std::string gameName;
  // After a successful save: the profile refetches the player and its record.
  std::function<void()> onSaved;
};

class InGameNameEditor : public ui::Widget<InGameNameEditorProps> {
 public:
  ui::Node render() override;

 protected:
  void onProps(const InGameNameEditorProps& previous) override;

 private:
  void save();
  void cancel();

  bool expanded_ = false;
  bool saving_ = false;
  std::string draft_;
};

}  // namespace mv::players
