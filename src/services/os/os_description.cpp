/*
 * Fills the system-information object with Linux constants, the architecture chosen at compile
 * time and the caller's version text; an architecture other than x86_64 or aarch64 stops the
 * build.
 */
#include "services/os/os_description.h"

#include <utility>

namespace larkpost::services::os {

namespace {

#if defined(__x86_64__)
constexpr const char* kArch = "x86_64";
#elif defined(__aarch64__)
constexpr const char* kArch = "aarch64";
#else
#error "unsupported processor architecture"
#endif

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

}  // namespace larkpost::services::os
