#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/bridge/ipc_call.h"
#include "core/runtime/command.h"

namespace larkpost::bridge {

// A message-route message as the relay sends it: the text the page handed to window.ipc, the
// address the sending document was loaded from and that document's id. The relay runs in a script
// world of its own, so a page cannot choose the address or the id.
struct RelayedMessage {
  std::string url;
  std::string document;
  std::string text;
};

[[nodiscard]] std::expected<RelayedMessage, std::string> parse_relayed(std::string_view envelope);

// Reads a message-route message (JSON text from window.ipc.postMessage) sent by the page at
// `page_url` into a call.
[[nodiscard]] std::expected<IpcCall, std::string> parse_message(std::string_view text,
                                                                std::string page_url);

// The script, for the relay's script world, that hands a call's answer to the callback registry
// of the page if that page is still the document `document`; an answer for a document that is
// gone reaches no page.
[[nodiscard]] std::string answer_script(std::string_view document, const IpcCall& call,
                                        const runtime::Answer& answer);

}  // namespace larkpost::bridge
