#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace larkpost::bridge {

// The bridge's own page scripts, split around the services' scripts, which go in between, and
// the message route's relay, which runs in names::kBridgeWorld.
struct BridgeScripts {
  std::string relay;
  std::vector<std::string> before_services;  // window.ipc, the bridge object, its core
  std::vector<std::string> after_services;   // the drag-region handler, then metadata
};

[[nodiscard]] BridgeScripts bridge_page_scripts(std::string_view invoke_key, bool freeze_prototype,
                                                std::string_view window_label,
                                                std::string_view webview_label);

}  // namespace larkpost::bridge
