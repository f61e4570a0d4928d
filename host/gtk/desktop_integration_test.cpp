// The real executable on a display of its own: what the desktop sees of it.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <marvolt/host_settings.h>

#include "harness.h"
#include "relaunch.h"

// Last: Xlib defines names (None, Bool, Status) that clash with the test framework's.
#include <gdk/gdkx.h>

namespace mv::host::gtk {
namespace {

using namespace testing;

// The class of every top-level window on the display.
std::vector<std::string> windowClasses() {
  Display* d = gdk_x11_get_default_xdisplay();
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  std::vector<std::string> out;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return out;
  for (unsigned i = 0; i < count; ++i) {
    XClassHint hint{};
    if (XGetClassHint(d, children[i], &hint)) {
      if (hint.res_class) out.emplace_back(hint.res_class);
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
  }
  XFree(children);
  return out;
}

TEST(DesktopIntegration, WindowClassIsTheApplicationIdentifier) {
  auto host = spawn({MV_MARVOLT_EXE}, "/");
  std::vector<std::string> classes;
  bool found = pumpUntil([&] {
    classes = windowClasses();
    return host->exited || std::find(classes.begin(), classes.end(), settings::kAppId) != classes.end();
  }, 20000);
  std::string seen;
  for (auto& c : classes) seen += c + " ";
  EXPECT_TRUE(found && !host->exited) << "window classes: " << seen << "\n" << host->stderrText();
}

TEST(DesktopIntegration, ANewStartSaysWhenItsWindowIsUp) {
  auto started = startAndWatch(MV_MARVOLT_EXE, {MV_MARVOLT_EXE}, std::chrono::seconds(20));
  EXPECT_TRUE(started.ready);
  EXPECT_FALSE(started.failed());
  if (!started.exitStatus) {
    ::kill(started.pid, SIGTERM);
    ::waitpid(started.pid, nullptr, 0);
  }
}

}  // namespace
}  // namespace mv::host::gtk
