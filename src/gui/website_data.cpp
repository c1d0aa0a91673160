#include "gui/website_data.h"

#include <cstdio>
#include <filesystem>

#include "core/files/owner_only.h"

namespace larkpost::gui {

void keep_cookies(WebKitWebContext* web, const std::string& data_directory) {
  const std::filesystem::path store = std::filesystem::path(data_directory) / "cookies.sqlite";
  // SQLite gives its journal the permissions of the database file, so the journal is private
  // too. Without a store the user is signed out at every start, and nothing else would tell them
  // why.
  auto made = files::make_owner_only_directory(data_directory);
  if (made) {
    made = files::make_owner_only_file(store);
  }
  if (!made) {
    std::fprintf(stderr, "cookies are kept for this run only: %s\n", made.error().c_str());
    return;
  }
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(web),
                                               store.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

}  // namespace larkpost::gui
