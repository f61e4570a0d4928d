#pragma once
// Web mode asks once per page load whether the user means to use the web version.
#include "platform/function.h"

#include "ui/component.h"

namespace mv::app {

// The Yes button's id: the index page's copy of this screen, shown while the client loads,
// takes a click on it for the client (see web/index.html).
inline constexpr const char* kWebModeYesId = "mv-web-yes";

struct WebModeGateProps {
  mv::Function<void()> onConfirm;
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
