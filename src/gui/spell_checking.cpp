#include "gui/spell_checking.h"

#include <string>
#include <vector>

#include "core/support/environment.h"
#include "core/window/spell_languages.h"

namespace larkpost::gui {

namespace {

void check_spelling(WebKitWebContext* web) {
  const std::vector<std::string> languages =
      window::spell_checking_languages(support::process_environment(), "/");
  std::vector<const gchar*> names;
  for (const std::string& language : languages) {
    names.push_back(language.c_str());
  }
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_enabled(web, TRUE);
  webkit_web_context_set_spell_checking_languages(web, names.data());
}

// Paste is available exactly when the selection, a caret included, is in editable content.
void on_editor_state_changed(WebKitEditorState* state, gpointer view) {
  if (!webkit_editor_state_is_paste_available(state)) {
    return;
  }
  g_signal_handlers_disconnect_by_func(state, reinterpret_cast<gpointer>(on_editor_state_changed),
                                       view);
  WebKitWebContext* web = webkit_web_view_get_context(WEBKIT_WEB_VIEW(view));
  if (!webkit_web_context_get_spell_checking_enabled(web)) {
    check_spelling(web);
  }
}

}  // namespace

void check_spelling_once_editing(WebKitWebView* view) {
  g_signal_connect(webkit_web_view_get_editor_state(view), "changed",
                   G_CALLBACK(on_editor_state_changed), view);
}

}  // namespace larkpost::gui
