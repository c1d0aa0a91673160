#include "gui/website_data.h"

#include <filesystem>

#include "core/window/owner_only.h"

namespace larkpost::gui {

void keep_cookies(WebKitWebContext* web, const std::string& data_directory) {
  const std::filesystem::path store = std::filesystem::path(data_directory) / "cookies.sqlite";
  // SQLite gives its journal the permissions of the database file, so the journal is private
  // too. Failures are dropped: nothing reports to the user after start-up.
  if (!window::make_owner_only_directory(data_directory) || !window::make_owner_only_file(store)) {
    return;
  }
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(web),
                                               store.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

}  // namespace larkpost::gui
