#include "gui/kept_window_state.h"

#include <utility>
#include <vector>

#include <gdk/gdkx.h>

#include "core/window/window_state.h"
#include "core/window/window_state_file.h"

namespace larkpost::gui {

namespace {

constexpr const char* kDataKey = "larkpost-kept-window-state";

// A change is written this long after it at the latest, so that a run that ends without closing
// the window (the display lost, the process killed) keeps all but the last moment; a window being
// dragged or resized costs one write a second.
constexpr guint kWriteDelayMs = 1000;

struct Kept {
  Kept(std::filesystem::path file, const window::WindowState& state)
      : file(std::move(file)), tracker(state), written(state) {}
  ~Kept() {
    if (pending_write != 0) {
      g_source_remove(pending_write);
    }
  }
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;

  std::filesystem::path file;
  window::WindowStateTracker tracker;
  // The state the file holds, as far as this run knows.
  window::WindowState written;
  guint pending_write = 0;
};

void write(Kept& kept) {
  if (window::write_window_state(kept.file, kept.tracker.kept())) {
    kept.written = kept.tracker.kept();
  }
}

gboolean on_write_due(gpointer data) {
  auto* kept = static_cast<Kept*>(data);
  kept->pending_write = 0;
  if (kept->tracker.kept() != kept->written) {
    write(*kept);
  }
  return G_SOURCE_REMOVE;
}

void changed(Kept& kept) {
  if (kept.pending_write == 0 && kept.tracker.kept() != kept.written) {
    kept.pending_write = g_timeout_add(kWriteDelayMs, on_write_due, &kept);
  }
}

// Only X11 tells a window where it is, or lets it choose.
bool knows_positions(GtkWindow* window) {
  return GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)));
}

// Each monitor's work area, the primary monitor's first.
std::vector<window::Rect> work_areas(GdkDisplay* display) {
  std::vector<window::Rect> areas;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (monitor == nullptr) {
      continue;
    }
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    const window::Rect rect{area.x, area.y, area.width, area.height};
    if (monitor == primary) {
      areas.insert(areas.begin(), rect);
    } else {
      areas.push_back(rect);
    }
  }
  return areas;
}

gboolean on_configure(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* window = GTK_WINDOW(widget);
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  std::optional<window::Point> position;
  if (knows_positions(window)) {
    position.emplace();
    gtk_window_get_position(window, &position->x, &position->y);
  }
  auto* kept = static_cast<Kept*>(data);
  kept->tracker.configured(width, height, position);
  changed(*kept);
  return FALSE;
}

gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  const GdkWindowState state = event->new_window_state;
  auto* kept = static_cast<Kept*>(data);
  kept->tracker.state_changed((state & GDK_WINDOW_STATE_MAXIMIZED) != 0,
                              (state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
  changed(*kept);
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* kept = static_cast<Kept*>(data);
  if (kept->pending_write != 0) {
    g_source_remove(kept->pending_write);
    kept->pending_write = 0;
  }
  write(*kept);
}

}  // namespace

bool keep_window_state(GtkWindow* window, const runtime::WindowConfig& config,
                       const std::filesystem::path& file) {
  window::WindowState state{.width = static_cast<int>(config.width),
                            .height = static_cast<int>(config.height),
                            .position = std::nullopt,
                            .maximized = config.maximized};
  bool placed = false;
  if (auto read = window::read_window_state(file)) {
    if (!knows_positions(window)) {
      read->position.reset();
    }
    const window::Point minimum{static_cast<int>(config.min_width.value_or(0)),
                                static_cast<int>(config.min_height.value_or(0))};
    state = window::fit_window_state(*read, work_areas(gtk_widget_get_display(GTK_WIDGET(window))),
                                     minimum);
    gtk_window_set_default_size(window, state.width, state.height);
    if (state.position) {
      gtk_window_move(window, state.position->x, state.position->y);
    }
    if (state.maximized) {
      gtk_window_maximize(window);
    }
    placed = state.position.has_value() || state.maximized;
  }

  auto* kept = new Kept(file, state);
  // The window owns the state, so no handler outlives it.
  g_object_set_data_full(G_OBJECT(window), kDataKey, kept,
                         [](gpointer data) { delete static_cast<Kept*>(data); });
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), kept);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_state), kept);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), kept);
  return placed;
}

}  // namespace larkpost::gui
