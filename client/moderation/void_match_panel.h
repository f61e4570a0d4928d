#pragma once
// Voiding a match that should never have counted; the service reverses its rating.
#include <string>

#include "moderation/console_panel.h"

namespace mv::moderation {

struct VoidMatchPanelProps {
  Notify notify;
};

inline constexpr size_t kVoidReasonMax = 200;

class VoidMatchPanel : public ConsolePanel<VoidMatchPanelProps> {
 public:
  ui::Node render() override;

 private:
  void voidMatch();
  std::string matchId_;
  std::string reason_;
};

}  // namespace mv::moderation
