#include "services/image/gui/image_codec.h"

#include <cstring>
#include <memory>

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace larkpost::services::image {

namespace {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, ObjectUnref>;

// Takes ownership of `error`: the text is copied first, then the error is freed, so callers must
// not use it again.
std::string take_message(GError* error, const char* fallback) {
  std::string message = error != nullptr ? error->message : fallback;
  if (error != nullptr) {
    g_error_free(error);
  }
  return message;
}

std::expected<RgbaImage, std::string> to_rgba(GdkPixbuf* decoded) {
  if (gdk_pixbuf_get_bits_per_sample(decoded) != 8 ||
      gdk_pixbuf_get_colorspace(decoded) != GDK_COLORSPACE_RGB) {
    return std::unexpected("unsupported pixel format");
  }
  // With an alpha channel already, add_alpha returns a plain copy.
  PixbufPtr rgba(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
  if (!rgba) {
    return std::unexpected("out of memory");
  }
  RgbaImage image;
  image.width = gdk_pixbuf_get_width(rgba.get());
  image.height = gdk_pixbuf_get_height(rgba.get());
  // gdk-pixbuf may pad its rows, so the copy goes row by row and drops the padding. A picture 3
  // wide and 2 high has rows of 12 bytes; its second row lands at offset 12 of 24, whatever the
  // stride.
  const auto row = static_cast<std::size_t>(image.width) * 4;
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(rgba.get()));
  const guint8* pixels = gdk_pixbuf_read_pixels(rgba.get());
  image.rgba.resize(row * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(image.rgba.data() + row * static_cast<std::size_t>(y),
                pixels + stride * static_cast<std::size_t>(y), row);
  }
  return image;
}

}  // namespace

std::expected<RgbaImage, std::string> decode_image(std::span<const std::uint8_t> encoded) {
  std::unique_ptr<GdkPixbufLoader, ObjectUnref> loader(gdk_pixbuf_loader_new());
  // A failed write already fills this, and a GError must not be set twice, so the close is then
  // given null.
  GError* error = nullptr;
  const bool written =
      gdk_pixbuf_loader_write(loader.get(), encoded.data(), encoded.size(), &error);
  // A loader is closed exactly once, also after a failed write, before it is released.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &error : nullptr);
  if (!written || !closed) {
    return std::unexpected("the image could not be decoded: " +
                           take_message(error, "unknown image format"));
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (pixbuf == nullptr) {
    return std::unexpected("the image could not be decoded: no picture in the data");
  }
  // The loader still owns this pixbuf, so it is converted before the loader goes away on return.
  return to_rgba(pixbuf);
}

std::expected<RgbaImage, std::string> load_image(const std::string& path) {
  GError* error = nullptr;
  PixbufPtr pixbuf(gdk_pixbuf_new_from_file(path.c_str(), &error));
  if (!pixbuf) {
    return std::unexpected(take_message(error, "the image could not be read"));
  }
  return to_rgba(pixbuf.get());
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image) {
  // The pixbuf borrows the pixels and, with no destroy function, does not free them, so `image`
  // must outlive it.
  PixbufPtr pixbuf(gdk_pixbuf_new_from_data(image.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                            image.width, image.height, image.width * 4, nullptr,
                                            nullptr));
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", &error, nullptr)) {
    return std::unexpected(take_message(error, "the image could not be encoded"));
  }
  std::vector<std::uint8_t> png(reinterpret_cast<std::uint8_t*>(buffer),
                                reinterpret_cast<std::uint8_t*>(buffer) + size);
  g_free(buffer);
  return png;
}

}  // namespace larkpost::services::image
