#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "core/bridge/ipc_call.h"
#include "core/runtime/command.h"

namespace larkpost::bridge {

// A request to the ipc scheme as the web view hands it over, up to its body.
struct SchemeRequest {
  std::string method;
  std::string path;  // still percent-encoded, with its leading "/"
  std::vector<std::pair<std::string, std::string>> headers;
};

// A POST whose headers have been read: the call without its payload, and how to read its body.
struct SchemeHead {
  IpcCall call;
  bool json_body = false;
};

// What goes back to the page over the scheme route.
struct SchemeAnswer {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

// Reads a POST's headers into a call without its payload, or the error text the page receives
// with status 500. A request refused here costs nothing of its body, which is then never read.
[[nodiscard]] std::expected<SchemeHead, std::string> read_scheme_head(const SchemeRequest& request);

// The call with its payload read from `body`, or the error text of a body that is too large or
// not the JSON its content type says.
[[nodiscard]] std::expected<IpcCall, std::string> take_scheme_body(SchemeHead head,
                                                                   std::vector<std::uint8_t> body);

// The answer of a dispatched call: 200 with the response header set to "ok" or "error".
[[nodiscard]] SchemeAnswer answer_call(const runtime::Answer& answer);
// 200, empty, for the page's preflight.
[[nodiscard]] SchemeAnswer answer_preflight();
// 500 with a text body: a request that could not be read, or a web view that is gone.
[[nodiscard]] SchemeAnswer answer_failure(std::string text);
// 405 for any method but POST and OPTIONS.
[[nodiscard]] SchemeAnswer answer_wrong_method();

}  // namespace larkpost::bridge
