#include "core/update/install/release_check.h"

#include "core/support/semver.h"
#include "core/update/install/package_identity.h"
#include "core/update/minisign.h"

namespace larkpost::update::install {
namespace {

// The package name of this program, in its packages and in the trusted comments of their
// signatures.
constexpr std::string_view kProgramName = "larkpost-desktop";

std::expected<void, std::string> check_newer(std::string_view offered, std::string_view running) {
  const auto offered_version = support::parse_version(offered);
  if (!offered_version) {
    return std::unexpected(offered_version.error());
  }
  const auto running_version = support::parse_version(running);
  if (running_version && support::compare_precedence(*offered_version, *running_version) ==
                             std::strong_ordering::greater) {
    return {};
  }
  return std::unexpected("version " + std::string(offered) +
                         " is not newer than the running version " + std::string(running));
}

// A comment "larkpost-desktop {version} {file}" must name the claim; any other is not ours to
// read.
std::expected<void, std::string> check_trusted_comment(std::string_view comment,
                                                       const ReleaseClaim& claim) {
  const std::string prefix = std::string(kProgramName) + " ";
  if (!comment.starts_with(prefix)) {
    return {};
  }
  const std::string_view rest = comment.substr(prefix.size());
  const std::size_t space = rest.find(' ');
  if (space == std::string_view::npos || rest.find(' ', space + 1) != std::string_view::npos) {
    return {};
  }
  const std::string_view version = rest.substr(0, space);
  const std::string_view file = rest.substr(space + 1);
  if (version != claim.version) {
    return std::unexpected("the signature is for version " + std::string(version) +
                           " but the update offers version " + claim.version);
  }
  if (file != claim.file_name) {
    return std::unexpected("the signature is for " + std::string(file) +
                           " but the update's package is " + claim.file_name);
  }
  return {};
}

std::expected<void, std::string> check_identity(PackageKind kind, const ReleaseClaim& claim,
                                                std::span<const std::byte> package) {
  if (kind != PackageKind::deb && kind != PackageKind::rpm) {
    return {};
  }
  const auto identity = kind == PackageKind::deb ? deb_identity(package) : rpm_identity(package);
  if (!identity) {
    return std::unexpected(identity.error());
  }
  if (identity->name != kProgramName) {
    return std::unexpected("the package is " + identity->name + " rather than " +
                           std::string(kProgramName));
  }
  if (identity->version != claim.version) {
    return std::unexpected("the package is version " + identity->version +
                           " but the update offers version " + claim.version);
  }
  return {};
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
    return (c | 0x20) - 'a' + 10;
  }
  return -1;
}

}  // namespace

std::string package_file_name(std::string_view url) {
  const std::size_t scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("?#"));
  const std::size_t path = rest.find('/');
  rest = path == std::string_view::npos ? std::string_view() : rest.substr(path);
  rest = rest.substr(rest.rfind('/') + 1);
  std::string name;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && hex_value(rest[i + 1]) >= 0 &&
        hex_value(rest[i + 2]) >= 0) {
      name += static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2]));
      i += 2;
    } else {
      name += rest[i];
    }
  }
  return name;
}

std::expected<void, std::string> check_release(PackageKind kind, const ReleaseClaim& claim,
                                               std::string_view running_version,
                                               std::span<const std::byte> package,
                                               std::string_view pubkey) {
  if (auto newer = check_newer(claim.version, running_version); !newer) {
    return newer;
  }
  auto comment = verified_trusted_comment(package, claim.signature, pubkey);
  if (!comment) {
    return std::unexpected(std::move(comment.error().message));
  }
  if (auto named = check_trusted_comment(*comment, claim); !named) {
    return named;
  }
  return check_identity(kind, claim, package);
}

}  // namespace larkpost::update::install
