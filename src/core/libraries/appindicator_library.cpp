#include "core/libraries/appindicator_library.h"

#include "core/libraries/shared_library.h"

namespace larkpost::libraries {

std::expected<AppIndicatorLibrary, std::string> load_appindicator(
    std::span<const std::string_view> candidates) {
  std::string errors;
  for (const auto name : candidates) {
    auto library = libraries::SharedLibrary::open(std::string(name));
    if (!library) {
      errors += '\n';
      errors += library.error();
      continue;
    }
    AppIndicatorLibrary lib;
    std::string missing;
    if (library->take("app_indicator_new", lib.create, missing) &&
        library->take("app_indicator_set_status", lib.set_status, missing) &&
        library->take("app_indicator_set_title", lib.set_title, missing) &&
        library->take("app_indicator_set_icon_theme_path", lib.set_icon_theme_path, missing) &&
        library->take("app_indicator_set_icon_full", lib.set_icon_full, missing) &&
        library->take("app_indicator_set_menu", lib.set_menu, missing)) {
      return lib;
    }
    errors += '\n';
    errors += std::string(name) + ": missing AppIndicator symbols";
    library->close();
  }
  return std::unexpected("Failed to load ayatana-appindicator3 or appindicator3 dynamic library" +
                         errors);
}

}  // namespace larkpost::libraries
