#include "services/path/base_directory.h"

#include <utility>

namespace larkpost::services::path {

namespace {

std::optional<std::string> absolute_var(const EnvLookup& env, std::string_view name) {
  auto value = env(name);
  if (!value || !value->starts_with('/')) {
    return std::nullopt;
  }
  return value;
}

std::expected<std::string, std::string> home(const EnvLookup& env) {
  if (auto dir = absolute_var(env, "HOME")) {
    return std::move(*dir);
  }
  return std::unexpected("the home directory is not known");
}

// An XDG user directory: the variable when it is absolute, otherwise `fallback` under HOME.
std::expected<std::string, std::string> xdg_home(const EnvLookup& env, std::string_view var,
                                                 std::string_view fallback) {
  if (auto dir = absolute_var(env, var)) {
    return std::move(*dir);
  }
  auto dir = home(env);
  if (!dir) {
    return dir;
  }
  return *dir + "/" + std::string(fallback);
}

}  // namespace

std::optional<BaseDirectory> base_directory_from_number(std::uint64_t number) {
  if (number < 1 || number > 6) {
    return std::nullopt;
  }
  return static_cast<BaseDirectory>(number);
}

std::expected<std::string, std::string> base_directory_path(BaseDirectory directory,
                                                            std::string_view identifier,
                                                            const EnvLookup& env) {
  // The application's own directory inside a user directory.
  const auto for_app =
      [&](std::expected<std::string, std::string> dir) -> std::expected<std::string, std::string> {
    if (!dir) {
      return dir;
    }
    return *dir + "/" + std::string(identifier);
  };
  switch (directory) {
    case BaseDirectory::cache:
      return for_app(xdg_home(env, "XDG_CACHE_HOME", ".cache"));
    case BaseDirectory::config:
      return for_app(xdg_home(env, "XDG_CONFIG_HOME", ".config"));
    case BaseDirectory::data:
      return for_app(xdg_home(env, "XDG_DATA_HOME", ".local/share"));
    case BaseDirectory::home:
      return home(env);
    case BaseDirectory::runtime:
      if (auto dir = absolute_var(env, "XDG_RUNTIME_DIR")) {
        return for_app(std::move(*dir));
      }
      return std::unexpected("the runtime directory is not known");
    case BaseDirectory::temp:
      return absolute_var(env, "TMPDIR").value_or("/tmp");
  }
  std::unreachable();
}

}  // namespace larkpost::services::path
