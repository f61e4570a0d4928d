#pragma once
// ScrimNotice: why a scrim action was refused (captain offline, not enough of the team
// online), over everything but the name prompt.
#include <string>

#include "platform/function.h"
#include "ui/component.h"

namespace mv::teams {

struct ScrimNoticeProps {
  std::string title, message;
  mv::Function<void()> onClose;
  bool operator==(const ScrimNoticeProps& o) const { return title == o.title && message == o.message; }
};

class ScrimNotice : public ui::Widget<ScrimNoticeProps> {
 public:
  ui::Node render() override;
};

// The title of a refusal that gets a notice of its own, or empty for any other code.
std::string scrimNoticeTitle(const std::string& code);

}  // namespace mv::teams
