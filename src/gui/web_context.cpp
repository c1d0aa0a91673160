#include "gui/web_context.h"

#include <cstdlib>
#include <string>

#include "core/support/base_directories.h"
#include "core/support/test_events.h"
#include "core/url/url.h"
#include "gui/asset_scheme.h"
#include "gui/website_data.h"

namespace larkpost::gui {

namespace {

// The application's directory in one of the user's directories; "" when the user has no home
// directory at all, and WebKit then keeps that data in memory for the run.
std::string app_directory(support::UserDirectory directory, const support::EnvLookup& env,
                          const std::string& identifier) {
  auto base = support::user_directory(directory, env);
  return base ? *base + "/" + identifier : std::string();
}

// Test builds: a stand-in for the service may serve HTTPS with a certificate of its own, the PEM
// file LARKPOST_TEST_SERVICE_CERTIFICATE names, which web views then accept from the service
// origin's host (the start-up benchmark's stand-in does).
void accept_test_certificate(WebKitWebContext* web, std::string_view origin) {
  const char* file = std::getenv("LARKPOST_TEST_SERVICE_CERTIFICATE");
  if (file == nullptr || *file == '\0') {
    return;
  }
  const auto parsed = url::parse(origin);
  GTlsCertificate* certificate = g_tls_certificate_new_from_file(file, nullptr);
  if (parsed && certificate != nullptr) {
    webkit_web_context_allow_tls_certificate_for_host(web, certificate, parsed->hostname().c_str());
  }
  if (certificate != nullptr) {
    g_object_unref(certificate);
  }
}

}  // namespace

WebKitWebContext* create_web_context(const runtime::Context& context, bool sandboxed) {
  const std::string& id = context.config.identifier;
  const support::EnvLookup env = support::with_account_home(support::process_environment());
  const std::string data_dir = app_directory(support::UserDirectory::data, env, id);
  const std::string cache_dir = app_directory(support::UserDirectory::cache, env, id);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.empty() ? nullptr : data_dir.c_str(), "base-cache-directory",
      cache_dir.empty() ? nullptr : cache_dir.c_str(), nullptr);

  WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // No path is added to the sandbox: pages reach the program only through the custom schemes
  // and script messages, both answered in this process, and WebKit mounts what rendering needs
  // (fonts, display, GPU) itself. Nothing of HOME is visible to web processes.
  webkit_web_context_set_sandbox_enabled(web, sandboxed);
  if (!data_dir.empty()) {
    keep_cookies(web, data_dir);
  }

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAssetScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAssetScheme);
  // The development URL is the service origin followed by "/".
  std::string_view origin = context.config.build.dev_url;
  if (origin.ends_with('/')) {
    origin.remove_suffix(1);
  }
  register_asset_scheme(web, kAssetScheme, *context.assets, origin);
  if constexpr (support::kTestHooks) {
    accept_test_certificate(web, origin);
  }
  return web;
}

}  // namespace larkpost::gui
