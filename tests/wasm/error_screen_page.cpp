// The client's error screen in a real page: the first generation of the client fails while
// drawing, the catcher shows the error screen, and "Try again" draws a generation that works.
#include <stdexcept>

#include "app/app_root.h"
#include "mount_in_page.h"

namespace {

struct Failing : ui::Widget<int> {
  ui::Node render() override {
    if (props() == 0) throw std::runtime_error("the match room could not be drawn");
    return ui::p("Drawn again").attr("id", std::string("recovered"));
  }
};

struct Catcher : mv::app::ClientCatcher {
  ui::Node client(mv::session::Services&, int generation) override { return ui::comp<Failing>(generation).key(generation); }
};

}  // namespace

int mv::test_pages::startErrorScreen() { return mountInPage<Catcher>(); }
