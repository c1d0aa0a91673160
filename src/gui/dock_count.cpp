#include "gui/dock_count.h"

#include <optional>

#include "core/window/unread_count.h"
#include "gui/service_pages.h"

namespace larkpost::gui {

namespace {

constexpr const char* kDataKey = "larkpost-dock-count";
constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";
constexpr const char* kObjectPath = "/com/brisklane/larkpost/LauncherEntry";
// The name a dock takes so that applications send it what it has missed.
constexpr const char* kDockName = "com.canonical.Unity";
// A page that changes its title without pause costs the bus one signal per this many ms at most.
constexpr guint kSettleMs = 200;

struct DockCount {
  DockCount(std::string uri, std::string origin)
      : app_uri(std::move(uri)), service_origin(std::move(origin)) {}
  DockCount(const DockCount&) = delete;
  DockCount& operator=(const DockCount&) = delete;

  std::string app_uri;
  std::string service_origin;
  GCancellable* cancellable = g_cancellable_new();
  GDBusConnection* bus = nullptr;
  guint dock_watch = 0;
  guint settle = 0;
  // What the page shows now, and what the dock was last told (a dock shows nothing until told).
  window::DockBadge current;
  window::DockBadge sent;

  ~DockCount() {
    g_cancellable_cancel(cancellable);
    g_object_unref(cancellable);
    if (settle != 0) {
      g_source_remove(settle);
    }
    if (dock_watch != 0) {
      g_bus_unwatch_name(dock_watch);
    }
    if (bus != nullptr) {
      g_object_unref(bus);
    }
  }
};

// Tells the dock `badge`, once the bus is there.
void send(DockCount& dock, window::DockBadge badge) {
  if (dock.bus == nullptr) {
    return;
  }
  dock.sent = badge;
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(badge.count));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(badge.visible));
  g_dbus_connection_emit_signal(dock.bus, nullptr, kObjectPath, kInterface, "Update",
                                g_variant_new("(sa{sv})", dock.app_uri.c_str(), &properties),
                                nullptr);
}

gboolean on_settled(gpointer data) {
  auto& dock = *static_cast<DockCount*>(data);
  dock.settle = 0;
  if (dock.current != dock.sent) {
    send(dock, dock.current);
  }
  return G_SOURCE_REMOVE;
}

std::optional<int> page_count(WebKitWebView* view, const std::string& service_origin) {
  const char* title = webkit_web_view_get_title(view);
  if (title == nullptr || !shows_page_of(view, service_origin)) {
    return std::nullopt;
  }
  return window::unread_count_in_title(title);
}

void on_page_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto& dock = *static_cast<DockCount*>(data);
  dock.current = window::dock_badge(page_count(view, dock.service_origin));
  if (dock.current != dock.sent && dock.settle == 0) {
    dock.settle = g_timeout_add(kSettleMs, on_settled, &dock);
  }
}

void on_dock_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
  auto& dock = *static_cast<DockCount*>(data);
  // A dock that has never been told anything shows nothing, which is what an unsent count is.
  if (dock.sent != window::DockBadge{}) {
    send(dock, dock.sent);
  }
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (bus == nullptr) {
    // No session bus, or the view went first (the call was cancelled): no dock to tell.
    return;
  }
  auto& dock = *static_cast<DockCount*>(data);
  dock.bus = bus;
  dock.dock_watch = g_bus_watch_name_on_connection(bus, kDockName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                   on_dock_appeared, nullptr, &dock, nullptr);
  if (dock.current != dock.sent && dock.settle == 0) {
    send(dock, dock.current);
  }
}

}  // namespace

void show_unread_count_on_dock(WebKitWebView* view, const std::string& desktop_entry,
                               const std::string& service_origin) {
  auto* dock = new DockCount("application://" + desktop_entry, serialised_origin(service_origin));
  g_object_set_data_full(G_OBJECT(view), kDataKey, dock,
                         [](gpointer data) { delete static_cast<DockCount*>(data); });
  g_signal_connect(view, "notify::title", G_CALLBACK(on_page_changed), dock);
  g_signal_connect(view, "notify::uri", G_CALLBACK(on_page_changed), dock);
  g_bus_get(G_BUS_TYPE_SESSION, dock->cancellable, on_bus, dock);
}

}  // namespace larkpost::gui
