// Decodes a PNG into raw 8-bit RGBA rows without padding, so the program embeds pixels that need
// no decoding at start-up. Usage: larkpost-png-to-rgba <in.png> <out.rgba> <width> <height>
// [<side> ...]. With sides, it writes instead the image scaled down to each square side in turn,
// each scaled from the one before, one after the other.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace {

bool write_rows(std::FILE* out, GdkPixbuf* image) {
  const int width = gdk_pixbuf_get_width(image);
  const guchar* pixels = gdk_pixbuf_read_pixels(image);
  const int stride = gdk_pixbuf_get_rowstride(image);
  for (int row = 0; row < gdk_pixbuf_get_height(image); ++row) {
    const auto length = static_cast<std::size_t>(width) * 4;
    if (std::fwrite(pixels + static_cast<std::size_t>(row) * stride, 1, length, out) != length) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s <in.png> <out.rgba> <width> <height> [<side> ...]\n", argv[0]);
    return 2;
  }
  std::vector<int> sides;
  for (int i = 5; i < argc; ++i) {
    const int side = std::atoi(argv[i]);
    if (side <= 0) {
      std::fprintf(stderr, "%s: not a side in pixels\n", argv[i]);
      return 2;
    }
    sides.push_back(side);
  }
  GError* error = nullptr;
  GdkPixbuf* image = gdk_pixbuf_new_from_file(argv[1], &error);
  if (image == nullptr) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error->message);
    return 1;
  }
  const int width = gdk_pixbuf_get_width(image);
  const int height = gdk_pixbuf_get_height(image);
  if (gdk_pixbuf_get_n_channels(image) != 4 || gdk_pixbuf_get_bits_per_sample(image) != 8 ||
      width != std::atoi(argv[3]) || height != std::atoi(argv[4])) {
    std::fprintf(stderr, "%s: expected %sx%s 8-bit RGBA\n", argv[1], argv[3], argv[4]);
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  bool written = true;
  if (sides.empty()) {
    written = write_rows(out, image);
  } else {
    GdkPixbuf* previous = GDK_PIXBUF(g_object_ref(image));
    for (int side : sides) {
      GdkPixbuf* scaled = gdk_pixbuf_scale_simple(previous, side, side, GDK_INTERP_BILINEAR);
      g_object_unref(previous);
      written = written && write_rows(out, scaled);
      previous = scaled;
    }
    g_object_unref(previous);
  }
  g_object_unref(image);
  return std::fclose(out) == 0 && written ? 0 : 1;
}
