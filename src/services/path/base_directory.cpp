#include "services/path/base_directory.h"

#include <utility>

#include "core/support/base_directories.h"

namespace larkpost::services::path {

namespace {

constexpr std::string_view kNoHome = "the home directory is not known";

std::expected<std::string, std::string> known(std::optional<std::string> directory,
                                              std::string_view unknown) {
  if (!directory) {
    return std::unexpected(std::string(unknown));
  }
  return std::move(*directory);
}

// The application's own directory inside a user directory.
std::expected<std::string, std::string> for_app(std::optional<std::string> directory,
                                                std::string_view identifier,
                                                std::string_view unknown) {
  auto dir = known(std::move(directory), unknown);
  if (!dir) {
    return dir;
  }
  return *dir + "/" + std::string(identifier);
}

}  // namespace

std::optional<BaseDirectory> base_directory_from_number(std::uint64_t number) {
  // The range check comes before the cast, since 257 would otherwise be cut to 1 in the 8-bit enum
  // and name the cache directory.
  if (number < 1 || number > 6) {
    return std::nullopt;
  }
  return static_cast<BaseDirectory>(number);
}

std::expected<std::string, std::string> base_directory_path(BaseDirectory directory,
                                                            std::string_view identifier,
                                                            const support::EnvLookup& env) {
  using support::UserDirectory;
  switch (directory) {
    case BaseDirectory::cache:
      return for_app(support::user_directory(UserDirectory::cache, env), identifier, kNoHome);
    case BaseDirectory::config:
      return for_app(support::user_directory(UserDirectory::config, env), identifier, kNoHome);
    case BaseDirectory::data:
      return for_app(support::user_directory(UserDirectory::data, env), identifier, kNoHome);
    case BaseDirectory::home:
      return known(support::home_directory(env), kNoHome);
    case BaseDirectory::runtime:
      return for_app(support::runtime_directory(env), identifier,
                     "the runtime directory is not known");
    case BaseDirectory::temp:
      if (auto temp = env("TMPDIR"); temp && temp->starts_with('/')) {
        return std::move(*temp);
      }
      return "/tmp";
  }
  std::unreachable();
}

}  // namespace larkpost::services::path
