#include "gui/application_end.h"

#include <csignal>

#include <glib-unix.h>

#include "core/support/child_processes.h"

namespace larkpost::gui {

namespace {

// How long the end waits for WebKit's processes, and how often it looks.
constexpr gint64 kChildWaitUs = G_USEC_PER_SEC;
constexpr gulong kChildLookUs = 10'000;

gboolean on_termination_signal(gpointer app) {
  quit_application(GTK_APPLICATION(app));
  // A second signal while the windows go quits again, which finds nothing left to close.
  return G_SOURCE_CONTINUE;
}

}  // namespace

void quit_application(GtkApplication* app) {
  GList* windows = g_list_copy(gtk_application_get_windows(app));
  for (GList* window = windows; window != nullptr; window = window->next) {
    gtk_widget_destroy(GTK_WIDGET(window->data));
  }
  g_list_free(windows);
}

void quit_on_termination_signals(GtkApplication* app) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(signal, on_termination_signal, app);
  }
}

void end_web_processes(WebKitWebContext* web) {
  if (web != nullptr) {
    g_object_unref(web);
  }
  const gint64 deadline = g_get_monotonic_time() + kChildWaitUs;
  while (support::running_child_processes("/proc") > 0 && g_get_monotonic_time() < deadline) {
    g_usleep(kChildLookUs);
  }
}

}  // namespace larkpost::gui
