#pragma once
// Shown in place of the whole client when drawing fails; drawn in fixed colours so that it
// works whatever broke.
#include <functional>
#include <string>

#include "ui/component.h"

namespace mv::app {

struct ErrorScreenProps {
  std::string message;
  std::function<void()> onRetry;
};

class ErrorScreen : public ui::Widget<ErrorScreenProps> {
 public:
  ui::Node render() override;
};

}  // namespace mv::app
