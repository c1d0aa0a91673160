// lsb_release output: any bytes the program writes are read as UTF-8 with replacements and then
// as the distribution's version, which renders as text that reads back to the same version.

#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "core/support/utf8.h"
#include "services/os/distro_detection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using larkpost::fuzz::require;
  namespace os = larkpost::services::os;
  namespace support = larkpost::support;

  const std::string output = support::to_well_formed_utf8(larkpost::fuzz::text_of(data, size));
  require(support::is_well_formed_utf8(output), "the decoded output is UTF-8");
  const auto version = os::version_from_lsb_release(output);
  if (!version) {
    return 0;
  }
  const std::string rendered = os::render_version(*version);
  require(!rendered.empty(), "a version renders as text");
  if (std::holds_alternative<os::NumericVersion>(*version)) {
    require(os::parse_version_text(rendered) == *version, "a numeric version reads back");
  }
  return 0;
}
