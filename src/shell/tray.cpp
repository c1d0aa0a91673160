/*
 * Shows the status-area icon through an AppIndicator library opened at run time. Creation writes
 * the picture to a file first, since the indicator is given a path, and the resulting object owns
 * both the indicator and the file. Moving hands over both, and the last owner releases them
 * together.
 */
#include "shell/tray.h"

#include <unistd.h>

#include <glib-object.h>
#include <glib.h>
#include <glib/gstdio.h>

namespace larkpost::shell {

namespace {

// AppIndicator's own enum values, written out as the integers its functions take.
constexpr int kCategoryApplicationStatus = 0;
constexpr int kStatusActive = 1;

std::expected<std::string, std::string> write_icon_file(const std::string& id, const Image& image) {
  gchar* dir = g_build_filename(g_get_user_runtime_dir(), "larkpost", nullptr);
  g_mkdir_with_parents(dir, 0700);
  // The process id keeps two processes with the same icon id from sharing a file: id "main" in
  // process 4321 gives "tray-main-4321.png".
  const std::string name = "tray-" + id + "-" + std::to_string(getpid()) + ".png";
  gchar* path = g_build_filename(dir, name.c_str(), nullptr);
  g_free(dir);
  std::string file(path);
  g_free(path);
  GError* error = nullptr;
  if (!g_file_set_contents(file.c_str(), reinterpret_cast<const gchar*>(image.png.data()),
                           static_cast<gssize>(image.png.size()), &error)) {
    // Copied before the error is freed, because the text belongs to it.
    std::string message = error->message;
    g_error_free(error);
    return std::unexpected(message);
  }
  return file;
}

}  // namespace

std::expected<Tray, std::string> Tray::create(const TrayConfig& config, const Image& image) {
  auto library = load_appindicator();
  if (!library) {
    return std::unexpected(library.error());
  }
  const std::string id = config.id.value_or("main");
  auto file = write_icon_file(id, image);
  if (!file) {
    return std::unexpected(file.error());
  }
  void* indicator = library->create(id.c_str(), file->c_str(), kCategoryApplicationStatus);
  if (indicator == nullptr) {
    // No Tray exists yet to remove the file, so this path does it itself.
    g_unlink(file->c_str());
    return std::unexpected("the status-area icon could not be created");
  }
  library->set_icon_full(indicator, file->c_str(), config.tooltip.c_str());
  library->set_title(indicator, config.title.c_str());
  // A new indicator starts out passive and hidden; the icon appears once it is active, after
  // picture and title are set.
  library->set_status(indicator, kStatusActive);
  return Tray(indicator, *file);
}

// The null left in `other` stops its destructor from releasing the indicator and deleting the
// file. `create` depends on this when its temporary is moved into the result.
Tray::Tray(Tray&& other) noexcept
    : indicator_(std::exchange(other.indicator_, nullptr)),
      icon_file_(std::move(other.icon_file_)) {}

Tray::~Tray() {
  if (indicator_ != nullptr) {
    g_object_unref(indicator_);
    g_unlink(icon_file_.c_str());
  }
}

}  // namespace larkpost::shell
