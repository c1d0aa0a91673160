// Decodes a PNG into raw 8-bit RGBA rows without padding, so the program embeds pixels that need
// no decoding at start-up. Usage: larkpost-png-to-rgba <in.png> <out.rgba> <width> <height>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <in.png> <out.rgba> <width> <height>\n", argv[0]);
    return 2;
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
  const guchar* pixels = gdk_pixbuf_read_pixels(image);
  const int stride = gdk_pixbuf_get_rowstride(image);
  for (int row = 0; row < height; ++row) {
    std::fwrite(pixels + static_cast<std::size_t>(row) * stride, 1,
                static_cast<std::size_t>(width) * 4, out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
