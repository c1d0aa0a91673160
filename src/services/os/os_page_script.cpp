#include "services/os/os_page_script.h"

#include <nlohmann/json.hpp>

#include <string_view>

#include "embed/larkpost_os_script.h"

namespace larkpost::services::os {

namespace {

constexpr std::string_view kPlaceholder = "__LARKPOST_OS_DESCRIPTION__";

}  // namespace

std::string os_page_script(const OsDescription& description) {
  nlohmann::ordered_json values = {
      {"eol", description.eol},
      {"os_type", description.os_type},
      {"platform", description.platform},
      {"family", description.family},
      {"version", description.version},
      {"arch", description.arch},
      {"exe_extension", description.exe_extension},
  };
  // ASCII-only output keeps U+2028/U+2029 escaped; replacing invalid UTF-8 keeps dump from
  // throwing.
  std::string literal = values.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  std::string script(reinterpret_cast<const char*>(larkpost_os_script), larkpost_os_script_size);
  script.replace(script.find(kPlaceholder), kPlaceholder.size(), literal);
  return script;
}

}  // namespace larkpost::services::os
