#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "core/bridge/ipc_call.h"
#include "core/runtime/command.h"

namespace larkpost::bridge {

// A request to the ipc scheme as the web view hands it over.
struct SchemeRequest {
  std::string method;
  std::string path;  // still percent-encoded, with its leading "/"
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

// What goes back to the page over the scheme route.
struct SchemeAnswer {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

// Reads a POST request into a call, or the error text the page receives with status 500.
[[nodiscard]] std::expected<IpcCall, std::string> parse_scheme_request(
    const SchemeRequest& request);

// The answer of a dispatched call: 200 with the response header set to "ok" or "error".
[[nodiscard]] SchemeAnswer answer_call(const runtime::Answer& answer);
// 200, empty, for the page's preflight.
[[nodiscard]] SchemeAnswer answer_preflight();
// 500 with a text body: a request that could not be read, or a web view that is gone.
[[nodiscard]] SchemeAnswer answer_failure(std::string text);
// 405 for any method but POST and OPTIONS.
[[nodiscard]] SchemeAnswer answer_wrong_method();

}  // namespace larkpost::bridge
