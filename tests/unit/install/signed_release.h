#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/update/install/release_check.h"
#include "unit/update/minisign_tool.h"

namespace larkpost::update::install::testing {

// The file name tools/publish-release gives the .deb of release 0.2.0.
inline const std::string kDebFile = "larkpost-desktop_0.2.0_amd64.deb";

// A Debian package as dpkg-deb builds it, whose control file names `name` and `version`.
[[nodiscard]] std::string build_deb(const std::string& name, const std::string& version);

// The start of an RPM package: a lead, an empty signature header padded to 8 bytes, and a header
// whose string tags NAME (1000) and VERSION (1001) hold `name` and `version`.
[[nodiscard]] std::string rpm_header(const std::string& name, const std::string& version);

[[nodiscard]] inline std::span<const std::byte> bytes_of(const std::string& text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

// The trusted comment tools/publish-release signs a package with.
[[nodiscard]] inline std::string published_comment(const std::string& version,
                                                   const std::string& file_name) {
  return "larkpost-desktop " + version + " " + file_name;
}

// The claim of release `version` whose package file is `file_name`, signed with `key` under
// `trusted_comment` (the publishing tool's by default).
[[nodiscard]] ReleaseClaim signed_claim(const update::testing::MinisignKey& key,
                                        const std::string& package, const std::string& version,
                                        const std::string& file_name,
                                        std::string_view trusted_comment = {});

}  // namespace larkpost::update::install::testing
