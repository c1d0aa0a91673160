#pragma once

#include <string>

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include "core/window/network_retry.h"

namespace larkpost::gui {

class SplashNetworkRetry;

// Sets up the retry below for `view`, whose first page is `splash_url`. The view owns it and
// tells it of every document it commits; the view's one handler of failed loads tells it of
// those (SplashNetworkRetry::load_failed).
SplashNetworkRetry* retry_splash_when_network_returns(WebKitWebView* view, std::string splash_url);

// Retries the splash page's hand-over, as its "Retry" button does (a reload of the splash page),
// when GLib's network monitor reports the network available again while the splash page is still
// the document after the hand-over failed (see window::NetworkRetry for how often). The monitor is
// consulted only from the first failed hand-over on, so a start with the network up costs
// nothing. Main thread.
class SplashNetworkRetry {
 public:
  SplashNetworkRetry(WebKitWebView* view, std::string splash_url);
  ~SplashNetworkRetry();
  SplashNetworkRetry(const SplashNetworkRetry&) = delete;
  SplashNetworkRetry& operator=(const SplashNetworkRetry&) = delete;

  // The web view committed a document at `uri`.
  void committed(const char* uri);
  // A load of `failing_uri` failed with `error`.
  void load_failed(const char* failing_uri, const GError* error);

 private:
  static void on_network_changed(GNetworkMonitor* monitor, gboolean available, gpointer self);
  static void on_available_changed(GObject* monitor, GParamSpec*, gpointer self);
  static gboolean on_due(gpointer self);
  void network_changed(bool available);
  void retry();

  WebKitWebView* view_;
  const std::string splash_url_;
  window::NetworkRetry rule_;
  bool showing_splash_ = false;
  GNetworkMonitor* monitor_ = nullptr;
  gulong changed_handler_ = 0;
  gulong available_handler_ = 0;
  guint due_ = 0;
};

}  // namespace larkpost::gui
