#include "gui/start_up_memory.h"

#include <malloc.h>

#include "gui/service_pages.h"

namespace larkpost::gui {

namespace {

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer origin) {
  if (event != WEBKIT_LOAD_FINISHED || !shows_page_of(view, *static_cast<std::string*>(origin))) {
    return;
  }
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), origin);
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
  g_signal_connect_data(
      view, "load-changed", G_CALLBACK(on_load_changed),
      new std::string(serialised_origin(service_origin)),
      [](gpointer origin, GClosure*) { delete static_cast<std::string*>(origin); },
      G_CONNECT_DEFAULT);
}

}  // namespace larkpost::gui
