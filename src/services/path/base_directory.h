#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/support/environment.h"

namespace larkpost::services::path {

// The directories a page may name by number in "resolve_directory". The numbers are part of the
// page interface and never change.
enum class BaseDirectory : std::uint8_t {
  cache = 1,    // the user's cache directory, then the application identifier
  config = 2,   // the user's configuration directory, then the identifier
  data = 3,     // the user's data directory, then the identifier
  home = 4,     // the user's home directory
  runtime = 5,  // the user's runtime directory, then the identifier
  temp = 6,     // the temporary-files directory
};

[[nodiscard]] std::optional<BaseDirectory> base_directory_from_number(std::uint64_t number);

// Where `directory` lies for the application `identifier`: the user's directories as
// support::user_directory and support::runtime_directory give them; TMPDIR when absolute,
// otherwise "/tmp".
// Fails with "the home directory is not known" or "the runtime directory is not known" when the
// variables that would give the directory are unset or relative.
[[nodiscard]] std::expected<std::string, std::string> base_directory_path(
    BaseDirectory directory, std::string_view identifier, const support::EnvLookup& env);

}  // namespace larkpost::services::path
