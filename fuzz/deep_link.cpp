// The deep-link route: the input is a command line, its arguments separated by NUL bytes. A
// routed link always leads into the service origin.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "core/instance/link_route.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using larkpost::fuzz::require;
  constexpr std::string_view kOrigin = "https://mail.larkpost.app";

  std::string_view input = larkpost::fuzz::text_of(data, size);
  std::vector<std::string> argv;
  while (!input.empty()) {
    const std::size_t end = input.find('\0');
    argv.emplace_back(input.substr(0, end));
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  }
  const auto target = larkpost::instance::link_target(argv, kOrigin);
  if (!target) {
    return 0;
  }
  require(target->starts_with(std::string(kOrigin) + "/"), "a link leads into the origin");
  require(!target->starts_with(std::string(kOrigin) + "//"),
          "a link never starts a network-path reference");
  return 0;
}
