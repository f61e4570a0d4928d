#include "window_gl.h"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <cstdlib>

namespace mv::host::gtk {
namespace {

using QueryString = const char* (*)(void* display, int name);
constexpr int kEglExtensions = 0x3055;  // EGL_EXTENSIONS

bool userSet(const char* name) { return std::getenv(name) != nullptr; }

}  // namespace

void keepGlOutOfTheWindowProcess() {
  // The EGL dispatcher picks its vendors on its first call; a vendor list naming no usable file
  // leaves it none. WebKit links the dispatcher already, so it is there to be called.
  if (!userSet("__EGL_VENDOR_LIBRARY_FILENAMES") && !userSet("__EGL_VENDOR_LIBRARY_DIRS")) {
    if (void* egl = ::dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD)) {
      ::setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/dev/null", 1);
      if (auto query = reinterpret_cast<QueryString>(::dlsym(egl, "eglQueryString"))) query(nullptr, kEglExtensions);
      ::unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
      ::dlclose(egl);
    }
  }
  // GDK takes its GL flags when it first parses its arguments; it opens no display here.
  bool gdkGl = !userSet("GDK_GL");
  if (gdkGl) ::setenv("GDK_GL", "disable", 1);
  gtk_parse_args(nullptr, nullptr);
  if (gdkGl) ::unsetenv("GDK_GL");
}

}  // namespace mv::host::gtk
