#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/runtime/service.h"

namespace larkpost::services::deep_link {

// Sends an event with its payload to every listener of the application's pages.
using EventEmitter =
    std::function<void(const runtime::AppHandle& app, std::string event, nlohmann::json payload)>;

// The "deep-link" service. Initialising it reads the configured schemes and looks at
// `command_line` (raw, program path first): when exactly one argument follows the program path,
// is valid UTF-8, parses as a URL and has a configured scheme, that URL becomes the current link
// for the rest of the process and "deep-link://new-url" is emitted with [href]. Its one command,
// "get_current", answers null or [href].
[[nodiscard]] std::unique_ptr<runtime::Service> make_link_service(
    std::vector<std::string> command_line, EventEmitter emit);

}  // namespace larkpost::services::deep_link
