#pragma once
// The root of the client: the outermost element that fills the window, with the global style
// sheet, and the last stop of every failure raised while rendering.
#include "ui/component.h"

namespace mv::app {

class AppRoot : public ui::Component {
 public:
  ui::Node render() override;

 protected:
  bool onFailure(std::exception_ptr failure) override;

 private:
  std::string failure_;
  int generation_ = 0;
};

}  // namespace mv::app
