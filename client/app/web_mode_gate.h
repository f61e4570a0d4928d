#pragma once
// Web mode asks once per page load whether the user means to use the web version.
#include <functional>

#include "ui/component.h"

namespace mv::app {

struct WebModeGateProps {
  std::function<void()> onConfirm;
};

class WebModeGate : public ui::Widget<WebModeGateProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;

 private:
  ui::Ref yes_;
};

}  // namespace mv::app
