#include "services/os/os_page_script.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <utility>

#include "core/runtime/script_literal.h"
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
  return runtime::fill_script_template(
      {reinterpret_cast<const char*>(larkpost_os_script), larkpost_os_script_size},
      {{kPlaceholder, std::move(values)}});
}

}  // namespace larkpost::services::os
