#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/semver.h"
#include "core/update/available_update.h"
#include "core/update/manifest.h"
#include "core/update/update_config.h"
#include "core/update/update_error.h"
#include "core/url/url.h"

namespace larkpost::update {

// Decides whether to offer a release: (current version, offered manifest) → offer it?
using VersionComparison =
    std::function<bool(const support::Version& current, const Manifest& release)>;

// What a caller chooses for one check; the defaults are the background task's.
struct CheckOptions {
  HeaderList headers{};
  std::optional<std::chrono::milliseconds> timeout{};
  std::optional<std::string> proxy{};
  std::optional<std::string> target{};
  // Empty: a release is offered when its version is greater than the current one.
  VersionComparison version_comparison{};
};

// Facts about the running copy that the program reads once, at start-up.
struct ProgramFacts {
  PackageKind package_kind = PackageKind::unknown;
  std::optional<std::string> appimage{};          // the APPIMAGE variable, when set
  std::optional<std::string> certificate_file{};  // the SSL_CERT_FILE variable, when set
};

// Asks the update endpoints whether a newer release is offered for this machine. Holds no state
// between checks; an instance may be used by one thread at a time.
class UpdateChecker {
 public:
  // Fails with "Updater does not have any endpoints set." for an empty endpoint list, with the
  // version parser's message when `app_version` is not a version, and with the operating system's
  // message when the running executable's path cannot be read (looked up even when APPIMAGE is
  // set).
  [[nodiscard]] static std::expected<UpdateChecker, UpdateError> create(
      const UpdateConfig& config, std::string_view app_version, CheckOptions options,
      const ProgramFacts& program);

  // Asks each endpoint in turn and blocks until the outcome is known: no update (nullopt), the
  // release to offer, or the error. Endpoints are tried until one answers 204 (no update) or a
  // valid manifest; a transport failure or an invalid manifest is remembered and the next
  // endpoint is asked; another non-2xx status just moves on. A URL that does not parse, a proxy
  // the client rejects, and a 2xx body that cannot be read or is not JSON end the check at once;
  // so does a manifest larger than kMaxManifestSize or nested deeper than kMaxManifestDepth.
  // Never throws: an exception ends the check with its message ("Out of memory" for
  // std::bad_alloc).
  [[nodiscard]] std::expected<std::optional<AvailableUpdate>, UpdateError> check() const;

  [[nodiscard]] const std::string& installed_program() const { return installed_program_; }

 private:
  UpdateChecker() = default;
  [[nodiscard]] std::expected<std::optional<AvailableUpdate>, UpdateError> check_endpoints() const;

  std::vector<url::Url> endpoints_;
  std::string pubkey_;
  support::Version current_version_;
  RequestSettings request_;
  std::optional<std::string> target_;
  VersionComparison version_comparison_;
  PackageKind package_kind_ = PackageKind::unknown;
  std::string installed_program_;
};

}  // namespace larkpost::update
