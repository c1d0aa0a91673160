#include "core/bridge/page_scripts.h"

#include <nlohmann/json.hpp>

#include "core/bridge/page_input.h"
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

// The embedded arrays come with a separate size, so no terminating zero is relied on. The view
// points into the array and copies nothing.
std::string_view text(const unsigned char* data, unsigned long size) {
  return {reinterpret_cast<const char*>(data), size};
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
  scripts.relay =
      runtime::fill_script_template(text(larkpost_js_message_relay, larkpost_js_message_relay_size),
                                    {{"__MESSAGE_HANDLER__", names::kMessageHandler},
                                     {"__SEND_EVENT__", names::kSendEvent},
                                     {"__ANSWER_EVENT__", names::kAnswerEvent},
                                     {"__DELIVER_FUNCTION__", names::kDeliverFunction},
                                     {"__MAX_MESSAGE_BYTES__", kMaxPageInputBytes}});
  scripts.before_services.push_back(
      runtime::fill_script_template(text(larkpost_js_ipc_channel, larkpost_js_ipc_channel_size),
                                    {{"__SEND_EVENT__", names::kSendEvent}}));
  scripts.before_services.emplace_back(
      text(larkpost_js_bridge_object, larkpost_js_bridge_object_size));
  scripts.before_services.push_back(
      runtime::fill_script_template(text(larkpost_js_bridge_core, larkpost_js_bridge_core_size),
                                    {{"__INVOKE_KEY__", invoke_key},
                                     {"__HEADERS__", headers},
                                     {"__KEY_MEMBER__", names::kInvokeKeyMember},
                                     {"__SERIALIZE_KEY__", kSerializeKey},
                                     {"__CHANNEL_FETCH__", names::kChannelFetchCommand},
                                     {"__ANSWER_EVENT__", names::kAnswerEvent},
                                     {"__FREEZE_PROTOTYPE__", freeze_prototype}}));
  scripts.after_services.push_back(
      runtime::fill_script_template(text(larkpost_js_drag_region, larkpost_js_drag_region_size),
                                    {{"__DRAG_ATTRIBUTE__", kDragAttribute}}));
  scripts.after_services.push_back(runtime::fill_script_template(
      text(larkpost_js_metadata, larkpost_js_metadata_size),
      {{"__WINDOW_LABEL__", window_label}, {"__WEBVIEW_LABEL__", webview_label}}));
  return scripts;
}

}  // namespace larkpost::bridge
