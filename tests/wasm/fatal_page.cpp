// A page for the browser tests of failures the runtime cannot catch: a trap and the engine's
// stack running out inside the WebAssembly. The page must give up on the module and show the
// error screen it keeps, whose "Try again" loads the page anew.
#include "mount_in_page.h"

using namespace ui;

namespace {

// Each call keeps a frame on the engine's stack and on the module's own.
[[gnu::noinline]] int descend(volatile int* depth) {
  volatile char frame[256];
  frame[*depth % 256] = 1;
  *depth = *depth + 1;
  return descend(depth) + frame[0];
}

struct Bottomless : Component {
  Node render() override {
    volatile int depth = 0;
    return p(std::to_string(descend(&depth)));
  }
};

struct FatalPage : Component {
  int clicks = 0;
  bool drawDeep = false;
  Node render() override {
    return div().id("fatal-page")(
        button("Count").onClick([this] {
          ++clicks;
          update();
        }),
        p("Clicks: " + std::to_string(clicks)).id("clicks"),
        button("Trap").onClick([] { __builtin_trap(); }),
        button("Run out of stack").onClick([] {
          volatile int depth = 0;
          descend(&depth);
        }),
        button("Draw without end").onClick([this] {
          drawDeep = true;
          update();
        }),
        when(drawDeep, [] { return comp<Bottomless>(); }));
  }
};

}  // namespace

int mv::test_pages::startFatal() { return mountInPage<FatalPage>(); }
