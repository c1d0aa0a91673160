#include "gui/splash_ground.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "core/support/test_events.h"
#include "gui/colour_scheme.h"

namespace larkpost::gui {

namespace {

constexpr const char* kDataKey = "larkpost-splash-ground";

std::string hex_colour(const GdkRGBA& colour) {
  const auto byte = [](double channel) { return static_cast<unsigned>(channel * 255.0 + 0.5); };
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(colour.red), byte(colour.green),
                byte(colour.blue));
  return text;
}

GdkRGBA rgba(const assets::Rgb& colour) {
  return {colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, 1.0};
}

class SplashGround {
 public:
  SplashGround(GtkWindow* window, WebKitWebView* view, std::string splash_url,
               const assets::PageGround& ground)
      : view_(view),
        splash_url_(std::move(splash_url)),
        ground_(ground),
        css_(gtk_css_provider_new()) {
    webkit_web_view_get_background_color(view_, &view_default_);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                   GTK_STYLE_PROVIDER(css_),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window));
    settings_ = GTK_SETTINGS(g_object_ref(settings));
    dark_handler_ = g_signal_connect(settings_, "notify::gtk-application-prefer-dark-theme",
                                     G_CALLBACK(on_scheme_changed), this);
    theme_handler_ =
        g_signal_connect(settings_, "notify::gtk-theme-name", G_CALLBACK(on_scheme_changed), this);
    if constexpr (support::kTestHooks) {
      // Tied to the view, which may go before or after the window.
      g_signal_connect_object(window, "draw", G_CALLBACK(on_first_frame), view_, G_CONNECT_DEFAULT);
    }
    apply();
  }

  ~SplashGround() {
    g_signal_handler_disconnect(settings_, dark_handler_);
    g_signal_handler_disconnect(settings_, theme_handler_);
    g_object_unref(settings_);
    g_object_unref(css_);
  }

  SplashGround(const SplashGround&) = delete;
  SplashGround& operator=(const SplashGround&) = delete;

  void committed(const char* uri) {
    showing_splash_ = g_strcmp0(uri, splash_url_.c_str()) == 0;
    apply();
  }

 private:
  static void on_scheme_changed(GtkSettings*, GParamSpec*, gpointer self) {
    static_cast<SplashGround*>(self)->apply();
  }

  // Test builds: what the window's first frame shows where nothing is painted over it.
  static gboolean on_first_frame(GtkWidget* window, cairo_t*, gpointer view) {
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(on_first_frame), view);
    GtkStyleContext* style = gtk_widget_get_style_context(window);
    GdkRGBA* background = nullptr;
    gtk_style_context_get(style, gtk_style_context_get_state(style),
                          GTK_STYLE_PROPERTY_BACKGROUND_COLOR, &background, nullptr);
    GdkRGBA view_background{};
    webkit_web_view_get_background_color(WEBKIT_WEB_VIEW(view), &view_background);
    support::record_test_event({{"event", "first-frame"},
                                {"window", hex_colour(*background)},
                                {"view", hex_colour(view_background)}});
    gdk_rgba_free(background);
    return FALSE;
  }

  void apply() {
    std::optional<assets::Rgb> colour;
    if (showing_splash_) {
      colour = pages_shown_dark(settings_) ? ground_.dark : ground_.light;
    }
    if (colour == applied_ && started_) {
      return;
    }
    started_ = true;
    applied_ = colour;
    if (!colour) {
      webkit_web_view_set_background_color(view_, &view_default_);
      gtk_css_provider_load_from_data(css_, "", -1, nullptr);
    } else {
      const GdkRGBA ground = rgba(*colour);
      webkit_web_view_set_background_color(view_, &ground);
      const std::string css = "window { background-color: " + hex_colour(ground) + "; }";
      gtk_css_provider_load_from_data(css_, css.c_str(), -1, nullptr);
    }
    if constexpr (support::kTestHooks) {
      GdkRGBA view{};
      webkit_web_view_get_background_color(view_, &view);
      nlohmann::json event = {{"event", "ground"}, {"view", hex_colour(view)}, {"window", nullptr}};
      if (colour) {
        event["window"] = hex_colour(rgba(*colour));
      }
      support::record_test_event(std::move(event));
    }
  }

  WebKitWebView* view_;
  const std::string splash_url_;
  const assets::PageGround ground_;
  GtkCssProvider* css_;
  GtkSettings* settings_ = nullptr;
  gulong dark_handler_ = 0;
  gulong theme_handler_ = 0;
  GdkRGBA view_default_{};
  // The view's first page is the splash page, so its ground applies before the first commit.
  bool showing_splash_ = true;
  bool started_ = false;
  std::optional<assets::Rgb> applied_;
};

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer ground) {
  if (event == WEBKIT_LOAD_COMMITTED) {
    static_cast<SplashGround*>(ground)->committed(webkit_web_view_get_uri(view));
  }
}

}  // namespace

void paint_splash_ground(GtkWindow* window, WebKitWebView* view, std::string splash_url,
                         const assets::PageGround& ground) {
  auto* painter = new SplashGround(window, view, std::move(splash_url), ground);
  g_object_set_data_full(G_OBJECT(view), kDataKey, painter,
                         [](gpointer data) { delete static_cast<SplashGround*>(data); });
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), painter);
}

}  // namespace larkpost::gui
