#include "gui/tray.h"

#include <unistd.h>

#include <utility>

#include <glib-object.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

namespace larkpost::gui {

namespace {

// Passed to the library as plain integers, so they must equal the values of AppIndicator's own
// enumerations.
constexpr int kCategoryApplicationStatus = 0;
constexpr int kStatusPassive = 0;
constexpr int kStatusActive = 1;

std::string default_icon_directory() {
  gchar* dir = g_build_filename(g_get_user_runtime_dir(), "larkpost", nullptr);
  std::string result(dir);
  g_free(dir);
  return result;
}

std::expected<std::string, std::string> write_icon_file(const std::string& dir,
                                                        const std::string& name,
                                                        std::span<const std::uint8_t> png) {
  // The result is not looked at: if the directory is unusable, the write below fails and reports
  // it. Mode 0700 keeps a newly made directory to the user.
  g_mkdir_with_parents(dir.c_str(), 0700);
  gchar* path = g_build_filename(dir.c_str(), name.c_str(), nullptr);
  std::string file(path);
  g_free(path);
  GError* error = nullptr;
  if (!g_file_set_contents(file.c_str(), reinterpret_cast<const gchar*>(png.data()),
                           static_cast<gssize>(png.size()), &error)) {
    std::string message = error->message;
    g_error_free(error);
    return std::unexpected(message);
  }
  return file;
}

}  // namespace

std::expected<Tray, std::string> Tray::create(const libraries::AppIndicatorLibrary& library,
                                              const runtime::TrayConfig& config,
                                              const runtime::Image& image) {
  const std::string id = config.id.value_or("main");
  auto file = write_icon_file(default_icon_directory(),
                              "tray-" + id + "-" + std::to_string(getpid()) + ".png", image.png);
  if (!file) {
    return std::unexpected(file.error());
  }
  void* indicator = library.create(id.c_str(), file->c_str(), kCategoryApplicationStatus);
  if (indicator == nullptr) {
    g_unlink(file->c_str());
    return std::unexpected("the status-area icon could not be created");
  }
  // A click on the icon does nothing, yet it gets a menu, an empty one: AppIndicator registers
  // an icon with the desktop's status area (the StatusNotifierWatcher of KDE's panel or GNOME's
  // AppIndicator extension) only once it has a menu, and without one the icon never shows.
  library.set_menu(indicator, gtk_menu_new());
  library.set_icon_full(indicator, file->c_str(), config.tooltip.c_str());
  library.set_title(indicator, config.title.c_str());
  library.set_status(indicator, kStatusActive);
  return Tray(library, indicator, id, *file, config.tooltip);
}

// The null left in `other` tells its destructor to release nothing; otherwise the picture file
// would be deleted while this Tray still shows it.
Tray::Tray(Tray&& other) noexcept
    : library_(other.library_),
      indicator_(std::exchange(other.indicator_, nullptr)),
      id_(std::move(other.id_)),
      icon_file_(std::move(other.icon_file_)),
      tooltip_(std::move(other.tooltip_)),
      icon_directory_(std::move(other.icon_directory_)),
      icon_changes_(other.icon_changes_) {}

Tray::~Tray() {
  if (indicator_ != nullptr) {
    g_object_unref(indicator_);
    g_unlink(icon_file_.c_str());
  }
}

void Tray::set_title(const std::string& title) {
  library_.set_title(indicator_, title.c_str());
}

// The description travels with the picture, so the current file is sent again. The text is kept
// for set_icon, which has to resend it.
void Tray::set_tooltip(const std::string& tooltip) {
  tooltip_ = tooltip;
  library_.set_icon_full(indicator_, icon_file_.c_str(), tooltip_.c_str());
}

void Tray::set_visible(bool visible) {
  library_.set_status(indicator_, visible ? kStatusActive : kStatusPassive);
}

// The new file is written first and the old one deleted only after the indicator points to the
// new, so a failed write leaves the current icon in place. In process 4321 the first change for
// "main" writes tray-main-4321-1.png and the second tray-main-4321-2.png; a failed attempt uses up
// a number too.
std::expected<void, std::string> Tray::set_icon(std::span<const std::uint8_t> png) {
  const std::string name = "tray-" + id_ + "-" + std::to_string(getpid()) + "-" +
                           std::to_string(++icon_changes_) + ".png";
  auto file = write_icon_file(icon_directory_.value_or(default_icon_directory()), name, png);
  if (!file) {
    return std::unexpected(file.error());
  }
  library_.set_icon_full(indicator_, file->c_str(), tooltip_.c_str());
  g_unlink(icon_file_.c_str());
  icon_file_ = std::move(*file);
  return {};
}

// Takes effect at the next set_icon. The current picture stays where it is and is still deleted
// properly, because its full path is stored.
void Tray::set_icon_directory(std::optional<std::string> directory) {
  icon_directory_ = std::move(directory);
}

}  // namespace larkpost::gui
