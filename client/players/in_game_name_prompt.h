#pragma once
// The first-run prompt for the in-game name, raised by the root over everything else while
// the signed-in player has none. It needs an answer: "Save it" or "Later".
#include <string>

#include "platform/function.h"
#include "session/action.h"
#include "ui/component.h"

namespace mv::players {

struct InGameNamePromptProps {
  std::string gameName;
  mv::Function<void()> onSaved;  // the root refetches the player; a named player has no prompt
  mv::Function<void()> onLater;  // put off until the program starts again
};

class InGameNamePrompt : public ui::Widget<InGameNamePromptProps> {
 public:
  ui::Node render() override;

 private:
  void save();
  void toast(std::string text);

  std::string draft_;
  session::Action saving_{[this] { update(); }, [this](std::string text) { toast(std::move(text)); }};
};

}  // namespace mv::players
