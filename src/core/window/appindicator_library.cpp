#include "core/window/appindicator_library.h"

#include <dlfcn.h>

namespace larkpost::window {

namespace {

template <class Fn>
bool resolve(void* library, const char* symbol, Fn& out) {
  out = reinterpret_cast<Fn>(dlsym(library, symbol));
  return out != nullptr;
}

}  // namespace

std::expected<AppIndicatorLibrary, std::string> load_appindicator(
    std::span<const std::string_view> candidates) {
  std::string errors;
  for (const auto name : candidates) {
    // The name is copied because dlopen needs a terminating null, which a string_view does not
    // promise.
    void* library = dlopen(std::string(name).c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
      // Reading dlerror clears it, so it is called once and kept.
      const char* why = dlerror();
      errors += '\n';
      errors += why != nullptr ? why : std::string(name);
      continue;
    }
    AppIndicatorLibrary lib;
    if (resolve(library, "app_indicator_new", lib.create) &&
        resolve(library, "app_indicator_set_status", lib.set_status) &&
        resolve(library, "app_indicator_set_title", lib.set_title) &&
        resolve(library, "app_indicator_set_icon_theme_path", lib.set_icon_theme_path) &&
        resolve(library, "app_indicator_set_icon_full", lib.set_icon_full) &&
        resolve(library, "app_indicator_set_menu", lib.set_menu)) {
      // The handle stays open, since the function pointers lead into the library.
      return lib;
    }
    errors += '\n';
    errors += std::string(name) + ": missing AppIndicator symbols";
    // A library lacking a symbol is closed and the next candidate is tried.
    dlclose(library);
  }
  return std::unexpected("Failed to load ayatana-appindicator3 or appindicator3 dynamic library" +
                         errors);
}

}  // namespace larkpost::window
