// Scales the one product image to the icon sizes desktops look up and writes them as an icon
// theme tree: <out-dir>/<N>x<N>/apps/<name>.png for every size N given.
// Usage: larkpost-icon-set <in.png> <out-dir> <name> <size>...
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace {

bool write_size(const char* source_file, GdkPixbuf* source, const std::filesystem::path& out_dir,
                const char* name, std::string_view size_text) {
  int size = 0;
  const auto [end, failure] =
      std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
  if (failure != std::errc() || end != size_text.data() + size_text.size() || size <= 0) {
    std::fprintf(stderr, "%s: not an icon size\n", size_text.data());
    return false;
  }
  const std::string dimensions = std::string(size_text) + "x" + std::string(size_text);
  const std::filesystem::path directory = out_dir / dimensions / "apps";
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    std::fprintf(stderr, "%s: %s\n", directory.c_str(), error.message().c_str());
    return false;
  }
  const std::filesystem::path file = directory / (std::string(name) + ".png");
  // The image at its own size is installed as it is, not decoded and encoded again.
  if (size == gdk_pixbuf_get_width(source) && size == gdk_pixbuf_get_height(source)) {
    std::filesystem::copy_file(source_file, file, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), error.message().c_str());
    }
    return !error;
  }
  // HYPER filtering keeps the small sizes sharp where plain bilinear sampling would alias.
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_HYPER);
  GError* save_error = nullptr;
  const bool saved = gdk_pixbuf_save(scaled, file.c_str(), "png", &save_error, nullptr);
  g_object_unref(scaled);
  if (!saved) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), save_error->message);
    g_error_free(save_error);
  }
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s <in.png> <out-dir> <name> <size>...\n", argv[0]);
    return 2;
  }
  GError* error = nullptr;
  GdkPixbuf* source = gdk_pixbuf_new_from_file(argv[1], &error);
  if (source == nullptr) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error->message);
    g_error_free(error);
    return 1;
  }
  bool written = true;
  for (int i = 4; i < argc && written; ++i) {
    written = write_size(argv[1], source, argv[2], argv[3], argv[i]);
  }
  g_object_unref(source);
  return written ? 0 : 1;
}
