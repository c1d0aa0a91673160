#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/bridge/ipc_call.h"
#include "shell/command.h"

namespace larkpost::bridge {

// Reads a message-route message (JSON text from window.ipc.postMessage) sent by the page at
// `page_url` into a call.
[[nodiscard]] std::expected<IpcCall, std::string> parse_message(std::string_view text,
                                                                std::string page_url);

// The script that hands a call's answer to the page's callback registry.
[[nodiscard]] std::string answer_script(const IpcCall& call, const shell::Answer& answer);

}  // namespace larkpost::bridge
