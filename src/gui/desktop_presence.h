#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace larkpost::gui {

// What the main window needs to show itself on the desktop beyond its own window.
struct DesktopPresence {
  // The origin whose pages' titles give the dock its unread count ("https://host[:port]").
  std::string service_origin;
  // The desktop entry's file name ("name.desktop"), by which docks know the application.
  std::string desktop_entry;
  // Where the main window's state is kept between runs, or nothing when no place is known.
  std::optional<std::filesystem::path> window_state_file;
};

}  // namespace larkpost::gui
