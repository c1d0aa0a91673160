#include "services/os/os_description.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <utility>

#include "core/runtime/script_literal.h"
#include "embed/larkpost_os_script.h"

namespace larkpost::services::os {

namespace {

#if defined(__x86_64__)
constexpr const char* kArch = "x86_64";
#elif defined(__aarch64__)
constexpr const char* kArch = "aarch64";
#else
#error "unsupported processor architecture"
#endif

constexpr std::string_view kPlaceholder = "__LARKPOST_OS_DESCRIPTION__";

}  // namespace

OsDescription describe_os(std::string version) {
  return {
      .eol = "\n",
      .os_type = "linux",
      .platform = "linux",
      .family = "unix",
      .version = std::move(version),
      .arch = kArch,
      .exe_extension = "",
  };
}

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
