#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "core/bridge/dispatcher.h"
#include "core/bridge/scheme_route.h"
#include "core/runtime/app_handle.h"
#include "core/runtime/config_record.h"
#include "core/runtime/page_script.h"

namespace larkpost::gui {

// The GTK side of the page command bridge: the ipc scheme, the script-message handler behind
// window.ipc, and the page scripts of each window. Lives on the main thread.
class PageBridge {
 public:
  using MainThreadPoster = std::function<void(std::function<void()>)>;

  PageBridge(std::string invoke_key, const runtime::ServiceList& services,
             const runtime::ConfigRecord& config, MainThreadPoster to_main);
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

  // The scripts of a window's pages in injection order, around the services' own scripts.
  [[nodiscard]] std::vector<runtime::PageScript> page_scripts(
      const runtime::WindowConfig& window, const std::vector<std::string>& service_scripts) const;

  // Answers the ipc scheme in every web view of `web`.
  void register_scheme(WebKitWebContext* web);

  // Serves calls from the web view of the window labelled `label` until the view is destroyed,
  // and drops the channel messages held for the window's page when it loads another one.
  void attach(WebKitWebView* view, const std::string& label, runtime::AppHandle app);

  [[nodiscard]] const bridge::PermissionTable& permissions() const {
    return dispatcher_.permissions();
  }

 private:
  struct Page {
    std::string label;
    runtime::AppHandle app;
  };

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_script_message(WebKitUserContentManager* content, WebKitJavascriptResult* result,
                                gpointer view);
  void answer_scheme(WebKitURISchemeRequest* request);
  // A POST whose headers passed, once its whole body is read.
  void answer_post(WebKitURISchemeRequest* request, bridge::SchemeHead head,
                   std::vector<std::uint8_t> body);
  void dispatch_scheme(WebKitURISchemeRequest* request, const Page& page,
                       const bridge::IpcCall& call);
  void answer_message(WebKitWebView* view, std::string text);

  std::string invoke_key_;
  bool freeze_prototype_;
  bridge::Dispatcher dispatcher_;
  MainThreadPoster to_main_;
  std::map<WebKitWebView*, Page> pages_;
};

}  // namespace larkpost::gui
