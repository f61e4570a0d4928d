#pragma once
// Shown in place of the whole client when drawing fails; drawn in fixed colours so that it
// works whatever broke.
#include <string>

#include "platform/function.h"
#include "ui/component.h"

namespace mv::app {

struct ErrorScreenProps {
  std::string message;
  mv::Function<void()> onRetry;
};

class ErrorScreen : public ui::Widget<ErrorScreenProps> {
 public:
  ui::Node render() override;
};

}  // namespace mv::app
