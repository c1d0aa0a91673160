#include "gui/start_up_memory.h"

#include <malloc.h>

#include "core/url/url.h"

namespace larkpost::gui {

namespace {

constexpr const char* kDataKey = "larkpost-start-up-memory";

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) {
    return;
  }
  const char* uri = webkit_web_view_get_uri(view);
  const auto page = url::parse(uri != nullptr ? uri : "");
  if (!page || page->origin() != *static_cast<const std::string*>(data)) {
    return;
  }
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), data);
  // After the load's other handlers, whose work is part of start-up too.
  g_idle_add(
      [](gpointer) {
        malloc_trim(0);
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

}  // namespace

void release_start_up_memory(WebKitWebView* view, const std::string& service_origin) {
  const auto origin = url::parse(service_origin);
  auto* wanted = new std::string(origin ? origin->origin() : service_origin);
  g_object_set_data_full(G_OBJECT(view), kDataKey, wanted,
                         [](gpointer data) { delete static_cast<std::string*>(data); });
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), wanted);
}

}  // namespace larkpost::gui
