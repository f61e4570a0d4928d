// mv_icon_sizes <icon.png> <out dir> <size>...: the application icon at the sizes of the
// desktop's icon theme, as <out dir>/<size>x<size>.png.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Returns 2 on wrong usage and 1 if the icon cannot be read or a size failed. A failed size does
// not stop the ones after it.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: mv_icon_sizes <icon.png> <out dir> <size>...\n");
    return 2;
  }
  GError* error = nullptr;
  GdkPixbuf* icon = gdk_pixbuf_new_from_file(argv[1], &error);
  if (!icon) {
    std::fprintf(stderr, "mv_icon_sizes: %s\n", error ? error->message : "cannot read the icon");
    return 1;
  }
  int rc = 0;
  for (int i = 3; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    // atoi gives 0 for text that is not a number, so that is refused here as well. Sizes above the
    // source's width are refused, since they would only blur.
    if (size <= 0 || size > gdk_pixbuf_get_width(icon)) {
      std::fprintf(stderr, "mv_icon_sizes: no %s px icon from a %d px one\n", argv[i], gdk_pixbuf_get_width(icon));
      rc = 1;
      continue;
    }
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(icon, size, size, GDK_INTERP_HYPER);
    std::string out = std::string(argv[2]) + "/" + std::to_string(size) + "x" + std::to_string(size) + ".png";
    if (!scaled || !gdk_pixbuf_save(scaled, out.c_str(), "png", &error, nullptr)) {
      std::fprintf(stderr, "mv_icon_sizes: cannot write %s: %s\n", out.c_str(), error ? error->message : "?");
      // Also sets error back to null, which the next save needs before it can report an error of
      // its own.
      g_clear_error(&error);
      rc = 1;
    }
    if (scaled) g_object_unref(scaled);
  }
  g_object_unref(icon);
  return rc;
}
