#include "gui/web_context.h"

#include <string>

#include "gui/asset_scheme.h"
#include "gui/website_data.h"

namespace larkpost::gui {

WebKitWebContext* create_web_context(const runtime::Context& context, bool sandboxed) {
  const std::string& id = context.config.identifier;
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  g_free(cache_dir);

  WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // No path is added to the sandbox: pages reach the program only through the custom schemes
  // and script messages, both answered in this process, and WebKit mounts what rendering needs
  // (fonts, display, GPU) itself. Nothing of HOME is visible to web processes.
  webkit_web_context_set_sandbox_enabled(web, sandboxed);
  keep_cookies(web, data_dir);
  g_free(data_dir);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAssetScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAssetScheme);
  // The development URL is the service origin followed by "/".
  std::string_view origin = context.config.build.dev_url;
  if (origin.ends_with('/')) {
    origin.remove_suffix(1);
  }
  register_asset_scheme(web, kAssetScheme, *context.assets, origin);
  return web;
}

}  // namespace larkpost::gui
