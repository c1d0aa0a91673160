#include "core/bridge/page_scripts.h"

#include <nlohmann/json.hpp>

#include "core/bridge/page_names.h"
#include "core/runtime/script_literal.h"
#include "embed/larkpost_js_bridge_core.h"
#include "embed/larkpost_js_bridge_object.h"
#include "embed/larkpost_js_drag_region.h"
#include "embed/larkpost_js_ipc_channel.h"
#include "embed/larkpost_js_message_relay.h"
#include "embed/larkpost_js_metadata.h"

namespace larkpost::bridge {

namespace {

// The attribute that marks an element as a handle for moving the window.
constexpr std::string_view kDragAttribute = "data-larkpost-drag-region";
// The member name whose function turns an object into what it sends.
constexpr std::string_view kSerializeKey = "__larkpostSerialize";

std::string text(const unsigned char* data, unsigned long size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Every placeholder stands for a JavaScript expression and receives a safe literal.
std::string fill(std::string script,
                 const std::vector<std::pair<std::string_view, std::string>>& values) {
  for (const auto& [placeholder, literal] : values) {
    for (auto at = script.find(placeholder); at != std::string::npos;
         at = script.find(placeholder, at + literal.size())) {
      script.replace(at, placeholder.size(), literal);
    }
  }
  return script;
}

std::string literal(std::string_view value) {
  return shell::script_literal(nlohmann::json(value));
}

}  // namespace

BridgeScripts bridge_page_scripts(std::string_view invoke_key, bool freeze_prototype,
                                  std::string_view window_label, std::string_view webview_label) {
  const nlohmann::json headers = {
      {"callback", names::kCallbackHeader},   {"error", names::kErrorHeader},
      {"invokeKey", names::kInvokeKeyHeader}, {"response", names::kResponseHeader},
      {"channel", names::kChannelHeader},
  };
  BridgeScripts scripts;
  scripts.relay = fill(text(larkpost_js_message_relay, larkpost_js_message_relay_size),
                       {{"__MESSAGE_HANDLER__", literal(names::kMessageHandler)},
                        {"__SEND_EVENT__", literal(names::kSendEvent)},
                        {"__ANSWER_EVENT__", literal(names::kAnswerEvent)},
                        {"__DELIVER_FUNCTION__", literal(names::kDeliverFunction)}});
  scripts.before_services.push_back(
      fill(text(larkpost_js_ipc_channel, larkpost_js_ipc_channel_size),
           {{"__SEND_EVENT__", literal(names::kSendEvent)}}));
  scripts.before_services.push_back(
      text(larkpost_js_bridge_object, larkpost_js_bridge_object_size));
  scripts.before_services.push_back(
      fill(text(larkpost_js_bridge_core, larkpost_js_bridge_core_size),
           {{"__INVOKE_KEY__", literal(invoke_key)},
            {"__HEADERS__", shell::script_literal(headers)},
            {"__KEY_MEMBER__", literal(names::kInvokeKeyMember)},
            {"__SERIALIZE_KEY__", literal(kSerializeKey)},
            {"__CHANNEL_FETCH__", literal(names::kChannelFetchCommand)},
            {"__ANSWER_EVENT__", literal(names::kAnswerEvent)},
            {"__FREEZE_PROTOTYPE__", freeze_prototype ? "true" : "false"}}));
  scripts.after_services.push_back(fill(text(larkpost_js_drag_region, larkpost_js_drag_region_size),
                                        {{"__DRAG_ATTRIBUTE__", literal(kDragAttribute)}}));
  scripts.after_services.push_back(fill(text(larkpost_js_metadata, larkpost_js_metadata_size),
                                        {{"__WINDOW_LABEL__", literal(window_label)},
                                         {"__WEBVIEW_LABEL__", literal(webview_label)}}));
  return scripts;
}

}  // namespace larkpost::bridge
