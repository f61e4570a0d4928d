#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "window_gl.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing tests needs no display.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0) return RUN_ALL_TESTS();
  // As the host itself starts.
  mv::host::gtk::keepGlOutOfTheWindowProcess();
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "no display: run under testing/with-display.sh\n");
    return 1;
  }
  // The main thread owns the default context for the whole run, as the application's does:
  // no other thread may dispatch its sources between two iterations of a test's loop.
  g_main_context_acquire(nullptr);
  int rc = RUN_ALL_TESTS();
  g_main_context_release(nullptr);
  return rc;
}
