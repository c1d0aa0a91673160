// Scheme-route requests: the input is written like an HTTP request without its method: the
// path on the first line, then "Name: value" header lines up to an empty line, then the body.
// Any request reads as a call or is refused with a message, and a call's answer echoing its
// payload is well formed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "check.h"
#include "core/bridge/scheme_route.h"

namespace {

std::string_view next_line(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string_view line = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using larkpost::fuzz::require;
  namespace bridge = larkpost::bridge;

  std::string_view input = larkpost::fuzz::text_of(data, size);
  bridge::SchemeRequest request;
  request.method = "POST";
  request.path = next_line(input);
  for (std::string_view line = next_line(input); !line.empty(); line = next_line(input)) {
    const std::size_t colon = line.find(':');
    const std::string_view value = colon == std::string_view::npos ? "" : line.substr(colon + 1);
    request.headers.emplace_back(line.substr(0, colon), value.substr(value.starts_with(' ')));
  }

  auto head = bridge::read_scheme_head(request);
  if (!head) {
    require(!head.error().empty(), "a refusal says why");
    return 0;
  }
  const auto call = bridge::take_scheme_body(std::move(*head), {input.begin(), input.end()});
  if (!call) {
    require(!call.error().empty(), "a refusal says why");
    return 0;
  }
  const bridge::SchemeAnswer answer =
      bridge::answer_call(larkpost::runtime::Answer::success_body(call->payload));
  require(answer.status == 200, "an answered call has status 200");
  require(!answer.content_type.empty(), "an answered call has a content type");
  return 0;
}
