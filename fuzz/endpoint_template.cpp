// Endpoint templates: lines of the input are the endpoint URL, then the current version, target,
// arch and bundle type. Filling leaves an endpoint without variables as it is, and the version's
// encoding is visible ASCII without "+".

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "core/update/endpoint_template.h"
#include "core/url/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using larkpost::fuzz::require;
  namespace update = larkpost::update;

  std::string_view input = larkpost::fuzz::text_of(data, size);
  std::array<std::string_view, 5> lines{};
  for (std::string_view& line : lines) {
    const std::size_t end = input.find('\n');
    line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  }
  const update::EndpointVariables variables{lines[1], lines[2], lines[3], lines[4]};

  const std::string version = update::percent_encode_version(variables.current_version);
  for (const char c : version) {
    require(c >= 0x20 && c < 0x7F && c != '+', "the encoded version is visible ASCII without +");
  }

  const auto endpoint = larkpost::url::parse(lines[0]);
  if (!endpoint) {
    return 0;
  }
  const std::string href = endpoint->href();
  const std::string filled = update::fill_endpoint_template(href, variables);
  if (href.find('{') == std::string::npos && href.find("%7B") == std::string::npos) {
    require(filled == href, "an endpoint without variables stays as it is");
  }
  (void)larkpost::url::parse(filled);
  return 0;
}
