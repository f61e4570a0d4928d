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
  bool gdkGl = !userSet("GDK_GL");
  bool eglVendors = !userSet("__EGL_VENDOR_LIBRARY_FILENAMES") && !userSet("__EGL_VENDOR_LIBRARY_DIRS");
  if (gdkGl) ::setenv("GDK_GL", "disable", 1);
  // A vendor list naming no usable file: the dispatcher finds no EGL driver to load.
  if (eglVendors) ::setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/dev/null", 1);

  // GDK takes its GL flags when it first parses its arguments; it opens no display here.
  gtk_parse_args(nullptr, nullptr);
  // The EGL dispatcher picks its vendors on its first call. WebKit links it already, so the
  // library is there; without it there is nothing to keep out.
  if (void* egl = ::dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD)) {
    if (auto query = reinterpret_cast<QueryString>(::dlsym(egl, "eglQueryString"))) query(nullptr, kEglExtensions);
    ::dlclose(egl);
  }

  if (gdkGl) ::unsetenv("GDK_GL");
  if (eglVendors) ::unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
}

}  // namespace mv::host::gtk
