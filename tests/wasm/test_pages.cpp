// The browser tests' pages as one program (one link instead of one per page): main starts the
// root the page names.
#include <cstdio>
#include <string_view>

#include "mount_in_page.h"

int main(int argc, char** argv) {
  using namespace mv::test_pages;
  std::string_view page = argc > 1 ? argv[1] : "";
  if (page == "probe") return startRuntimeProbe();
  if (page == "error-screen") return startErrorScreen();
  if (page == "fatal") return startFatal();
  std::fprintf(stderr, "no test page named '%.*s'\n", int(page.size()), page.data());
  return 2;
}
