#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// Reads one environment variable; nothing when it is unset.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Where `directory` lies for the application `identifier`, after the XDG base-directory rules:
// XDG_CACHE_HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR when they hold absolute
// paths, otherwise HOME's ".cache", ".config" and ".local/share"; TMPDIR, otherwise "/tmp".
// Fails with "the home directory is not known" or "the runtime directory is not known" when the
// variables that would give the directory are unset or relative.
[[nodiscard]] std::expected<std::string, std::string> base_directory_path(
    BaseDirectory directory, std::string_view identifier, const EnvLookup& env);

}  // namespace larkpost::services::path
