#include "gui/splash_network_retry.h"

#include <chrono>

namespace larkpost::gui {

namespace {

constexpr const char* kDataKey = "larkpost-splash-network-retry";

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer retry) {
  if (event == WEBKIT_LOAD_COMMITTED) {
    static_cast<SplashNetworkRetry*>(retry)->committed(webkit_web_view_get_uri(view));
  }
}

}  // namespace

SplashNetworkRetry* retry_splash_when_network_returns(WebKitWebView* view, std::string splash_url) {
  auto* retry = new SplashNetworkRetry(view, std::move(splash_url));
  g_object_set_data_full(G_OBJECT(view), kDataKey, retry,
                         [](gpointer data) { delete static_cast<SplashNetworkRetry*>(data); });
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), retry);
  return retry;
}

SplashNetworkRetry::SplashNetworkRetry(WebKitWebView* view, std::string splash_url)
    : view_(view), splash_url_(std::move(splash_url)) {}

SplashNetworkRetry::~SplashNetworkRetry() {
  if (due_ != 0) {
    g_source_remove(due_);
  }
  if (monitor_ != nullptr) {
    g_signal_handler_disconnect(monitor_, changed_handler_);
    g_signal_handler_disconnect(monitor_, available_handler_);
  }
}

void SplashNetworkRetry::committed(const char* uri) {
  showing_splash_ = g_strcmp0(uri, splash_url_.c_str()) == 0;
  if (showing_splash_) {
    rule_.splash_showing();
  } else {
    rule_.splash_left();
  }
}

void SplashNetworkRetry::load_failed(const char* failing_uri, const GError* error) {
  // A load the program or the page stopped itself (a refusal of the navigation policy, a newer
  // load) says nothing about the network.
  const bool stopped = error != nullptr && (error->domain == WEBKIT_POLICY_ERROR ||
                                            g_error_matches(error, WEBKIT_NETWORK_ERROR,
                                                            WEBKIT_NETWORK_ERROR_CANCELLED));
  if (!showing_splash_ || stopped || g_strcmp0(failing_uri, splash_url_.c_str()) == 0) {
    return;
  }
  rule_.handover_failed();
  if (monitor_ == nullptr) {
    // Both signals: a change of the available state alone comes only as the property's
    // notification from some of GLib's monitors (the NetworkManager one), other changes only as
    // "network-changed".
    monitor_ = g_network_monitor_get_default();
    changed_handler_ =
        g_signal_connect(monitor_, "network-changed", G_CALLBACK(on_network_changed), this);
    available_handler_ = g_signal_connect(monitor_, "notify::network-available",
                                          G_CALLBACK(on_available_changed), this);
  }
}

void SplashNetworkRetry::on_network_changed(GNetworkMonitor*, gboolean available, gpointer self) {
  static_cast<SplashNetworkRetry*>(self)->network_changed(available != FALSE);
}

void SplashNetworkRetry::on_available_changed(GObject* monitor, GParamSpec*, gpointer self) {
  static_cast<SplashNetworkRetry*>(self)->network_changed(
      g_network_monitor_get_network_available(G_NETWORK_MONITOR(monitor)) != FALSE);
}

void SplashNetworkRetry::network_changed(bool available) {
  const auto wait = rule_.network_changed(available, window::NetworkRetry::Clock::now());
  if (!wait) {
    return;
  }
  if (*wait == window::NetworkRetry::Clock::duration::zero()) {
    retry();
    return;
  }
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*wait).count();
  due_ = g_timeout_add(static_cast<guint>(ms), on_due, this);
}

gboolean SplashNetworkRetry::on_due(gpointer self) {
  auto* retry = static_cast<SplashNetworkRetry*>(self);
  retry->due_ = 0;
  retry->retry();
  return G_SOURCE_REMOVE;
}

void SplashNetworkRetry::retry() {
  if (rule_.retry_now(window::NetworkRetry::Clock::now())) {
    // The button's own reload: the page starts again and hands over after its hold.
    webkit_web_view_reload(view_);
  }
}

}  // namespace larkpost::gui
