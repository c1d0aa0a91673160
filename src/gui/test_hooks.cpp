#include "gui/test_hooks.h"

#if LARKPOST_TEST_HOOKS

#include <gio/gio.h>
#include <nlohmann/json.hpp>

#include "core/runtime/channel.h"
#include "core/support/test_events.h"
#include "gui/gtk_runtime.h"
#include "gui/test_eval.h"

namespace larkpost::gui {

namespace {

constexpr const char* kIntrospection = R"(<node>
  <interface name="com.brisklane.larkpost.Test">
    <method name="Eval"><arg name="script" type="s" direction="in"/><arg name="json" type="s" direction="out"/></method>
    <method name="Uri"><arg name="uri" type="s" direction="out"/></method>
    <method name="FindBar"><arg name="json" type="s" direction="out"/></method>
    <method name="SpellChecking"><arg name="json" type="s" direction="out"/></method>
    <method name="ChannelSend"><arg name="callback" type="u" direction="in"/><arg name="messages" type="s" direction="in"/><arg name="done" type="s" direction="out"/></method>
    <method name="AnswerSaveDialog"><arg name="path" type="s" direction="in"/><arg name="done" type="s" direction="out"/></method>
    <method name="Downloads"><arg name="json" type="s" direction="out"/></method>
    <method name="Close"><arg name="done" type="s" direction="out"/></method>
    <method name="Events"><arg name="json" type="s" direction="out"/></method>
    <method name="Permissions"><arg name="json" type="s" direction="out"/></method>
  </interface>
</node>)";

// There is no default label, so the compiler can warn about a state left out. The words returned
// are part of the Downloads answer that tests read.
const char* state_name(Downloads::State state) {
  switch (state) {
    case Downloads::State::Asking:
      return "asking";
    case Downloads::State::Cancelled:
      return "cancelled";
    case Downloads::State::Saving:
      return "saving";
    case Downloads::State::Failed:
      return "failed";
    case Downloads::State::Complete:
      return "complete";
  }
  return "";
}

bool answer_download_hooks(GtkRuntime& runtime, const gchar* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation) {
  if (g_strcmp0(method, "AnswerSaveDialog") == 0) {
    const gchar* path = nullptr;
    g_variant_get(parameters, "(&s)", &path);
    runtime.downloads().answer_next_save_dialog(*path == '\0' ? SaveAnswer() : SaveAnswer(path));
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", ""));
    return true;
  }
  if (g_strcmp0(method, "Downloads") == 0) {
    auto records = nlohmann::json::array();
    for (const auto& record : runtime.downloads().records()) {
      nlohmann::json entry = {
          {"folder", record.folder}, {"name", record.name}, {"state", state_name(record.state)}};
      if (!record.failure.empty()) {
        entry["failure"] = record.failure;
      }
      records.push_back(std::move(entry));
    }
    // A folder's name need not be UTF-8.
    const std::string text = records.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", text.c_str()));
    return true;
  }
  return false;
}

nlohmann::json grants_json(const bridge::GrantMap& grants) {
  nlohmann::json names = nlohmann::json::object();
  for (const auto& [name, list] : grants) {
    auto& entries = names[name] = nlohmann::json::array();
    for (const auto& grant : list) {
      entries.push_back({{"local", grant.context.local},
                         {"remote", grant.context.remote_url_pattern},
                         {"windows", grant.windows},
                         {"webviews", grant.webviews},
                         {"scope", grant.scope_id ? nlohmann::json(*grant.scope_id) : nullptr}});
    }
  }
  return names;
}

// The window closes only once the answer has left, so the caller always gets it before the
// process ends.
void close_when_answered(GObject* connection, GAsyncResult* result, gpointer window) {
  g_dbus_connection_flush_finish(G_DBUS_CONNECTION(connection), result, nullptr);
  gtk_window_close(GTK_WINDOW(window));
  // Drops the reference on_call took to keep the window valid while the flush was under way.
  g_object_unref(window);
}

void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* runtime = static_cast<GtkRuntime*>(data);
  WebKitWebView* view = runtime->web_view("main");
  if (view == nullptr) {
    g_dbus_method_invocation_return_dbus_error(invocation, "com.brisklane.larkpost.Test.Error",
                                               "no main window");
    return;
  }
  if (answer_download_hooks(*runtime, method, parameters, invocation)) {
    return;
  }
  if (g_strcmp0(method, "Uri") == 0) {
    const char* uri = webkit_web_view_get_uri(view);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", uri ? uri : ""));
    return;
  }
  if (g_strcmp0(method, "FindBar") == 0) {
    const FindBar* bar = runtime->web_window("main")->keys().find_bar();
    const nlohmann::json state = {{"open", bar != nullptr && bar->is_open()},
                                  {"text", bar ? bar->text() : ""},
                                  {"status", bar ? bar->status_text() : ""}};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", state.dump().c_str()));
    return;
  }
  if (g_strcmp0(method, "SpellChecking") == 0) {
    WebKitWebContext* web = webkit_web_view_get_context(view);
    nlohmann::json answer = {
        {"enabled", static_cast<bool>(webkit_web_context_get_spell_checking_enabled(web))},
        {"languages", nlohmann::json::array()}};
    const gchar* const* languages = webkit_web_context_get_spell_checking_languages(web);
    for (; languages != nullptr && *languages != nullptr; ++languages) {
      answer["languages"].push_back(*languages);
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", answer.dump().c_str()));
    return;
  }
  if (g_strcmp0(method, "ChannelSend") == 0) {
    guint32 callback = 0;
    const gchar* text = nullptr;
    g_variant_get(parameters, "(u&s)", &callback, &text);
    const auto messages = nlohmann::json::parse(text, nullptr, false);
    if (!messages.is_array()) {
      g_dbus_method_invocation_return_dbus_error(invocation, "com.brisklane.larkpost.Test.Error",
                                                 "messages must be a JSON array");
      return;
    }
    const runtime::Channel channel(runtime::AppHandle(runtime->shared_from_this()), "main",
                                   callback);
    for (const auto& message : messages) {
      channel.send(message);
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", ""));
    return;
  }
  if (g_strcmp0(method, "Events") == 0) {
    const std::string text = support::recorded_test_events().dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", text.c_str()));
    return;
  }
  if (g_strcmp0(method, "Permissions") == 0) {
    const PageBridge* bridge = runtime->page_bridge();
    if (bridge == nullptr) {
      g_dbus_method_invocation_return_dbus_error(invocation, "com.brisklane.larkpost.Test.Error",
                                                 "no page bridge");
      return;
    }
    const nlohmann::json table = {{"allowed", grants_json(bridge->permissions().allowed)},
                                  {"denied", grants_json(bridge->permissions().denied)}};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", table.dump().c_str()));
    return;
  }
  if (g_strcmp0(method, "Close") == 0) {
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GDBusConnection* connection = g_dbus_method_invocation_get_connection(invocation);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", ""));
    g_dbus_connection_flush(connection, nullptr, close_when_answered, g_object_ref(window));
    return;
  }
  const gchar* script = nullptr;
  g_variant_get(parameters, "(&s)", &script);
  answer_eval(view, script, invocation);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED && event != WEBKIT_LOAD_FINISHED) {
    return;
  }
  const char* uri = webkit_web_view_get_uri(view);
  support::record_test_event({{"event", "load"},
                              {"state", event == WEBKIT_LOAD_COMMITTED ? "committed" : "finished"},
                              {"uri", uri ? uri : ""}});
}

// GDBus calls this when it has the connection but before it asks for the name, so the object is
// already there when a client sees the name appear.
void on_bus(GDBusConnection* connection, const gchar*, gpointer data) {
  static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  g_dbus_connection_register_object(connection, "/com/brisklane/larkpost/Test", info->interfaces[0],
                                    &vtable, data, nullptr, nullptr);
  // The registration holds its own reference to the interface description, so the parsed node can
  // go.
  g_dbus_node_info_unref(info);
}

}  // namespace

void start_test_hooks(GtkRuntime& runtime) {
  // The first page is still loading: its signals come from the main loop after this. Failed
  // loads are logged by the window, whose handler ends the signal's emission.
  if (WebKitWebView* view = runtime.web_view("main")) {
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  }
  g_bus_own_name(G_BUS_TYPE_SESSION, "com.brisklane.larkpost.Test", G_BUS_NAME_OWNER_FLAGS_NONE,
                 on_bus, nullptr, nullptr, &runtime, nullptr);
}

}  // namespace larkpost::gui

#else

namespace larkpost::gui {
void start_test_hooks(GtkRuntime&) {}
}  // namespace larkpost::gui

#endif
