/*
 * Waits for the first finished load of a page other than the splash page, then sets up spell
 * checking once for the view's whole web context. The signal handler owns a heap copy of the
 * splash address, and after its one useful run it disconnects itself.
 */
#include "shell/spell_checking.h"

#include <optional>
#include <vector>

#include "shell/spell_languages.h"

namespace larkpost::shell {

namespace {

void check_spelling(WebKitWebContext* web) {
  const std::vector<std::string> languages = spell_checking_languages(
      [](std::string_view name) -> std::optional<std::string> {
        const char* value = g_getenv(std::string(name).c_str());
        // An unset variable becomes nullopt, which keeps it distinct from one set to an empty
        // string.
        return value == nullptr ? std::nullopt : std::optional<std::string>(value);
      },
      "/");
  // These pointers refer to the strings in `languages`, which must stay unchanged until WebKit has
  // been given the list.
  std::vector<const gchar*> names;
  for (const std::string& language : languages) {
    names.push_back(language.c_str());
  }
  // WebKit finds the end of the list by this null entry.
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_enabled(web, TRUE);
  webkit_web_context_set_spell_checking_languages(web, names.data());
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  const auto* first_page = static_cast<const std::string*>(data);
  // A null address differs from the splash address, so it counts as another page.
  if (event != WEBKIT_LOAD_FINISHED ||
      g_strcmp0(webkit_web_view_get_uri(view), first_page->c_str()) == 0) {
    return;
  }
  // Disconnecting gives up the copied address as well, so `first_page` must not be used after
  // this.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), data);
  check_spelling(webkit_web_view_get_context(view));
}

}  // namespace

void check_spelling_after_first_page(WebKitWebView* view, std::string first_page) {
  g_signal_connect_data(
      view, "load-changed", G_CALLBACK(on_load_changed), new std::string(std::move(first_page)),
      [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, G_CONNECT_DEFAULT);
}

}  // namespace larkpost::shell
