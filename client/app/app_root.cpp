#include "app/app_root.h"

#include "app/error_screen.h"
#include "core/palette.h"
#include "widgets/stylesheet.h"

namespace mv::app {

using namespace ui;

bool AppRoot::onFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    failure_ = e.what();
  } catch (...) {
    failure_ = "unknown failure";
  }
  if (failure_.empty()) failure_ = "unknown failure";
  platform().page.log(LogLevel::Error, "render error: " + failure_);
  update();
  return true;
}

Node AppRoot::render() {
  if (!failure_.empty())
    return comp<ErrorScreen>({failure_, [this] {
                                failure_.clear();
                                ++generation_;
                                update();
                              }});
  // The generation key makes "Try again" draw everything below anew, from its initial state.
  return div()
      .key(generation_)
      .cls("mv")
      .style("width", "100%")
      .style("height", "100%")
      .style("background", palette::bg)
      .style("color", palette::text)
      .style("font-family", fonts::body)
      .style("font-size", 13)(widgets::GlobalStyle());
}

}  // namespace mv::app
