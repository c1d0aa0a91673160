#include "core/support/base_directories.h"

#include <pwd.h>
#include <unistd.h>

#include <string_view>
#include <utility>
#include <vector>

namespace larkpost::support {

namespace {

std::optional<std::string> absolute_value(const EnvLookup& env, std::string_view name) {
  auto value = env(name);
  if (!value || !value->starts_with('/')) {
    return std::nullopt;
  }
  return value;
}

struct DirectoryRule {
  std::string_view variable;
  std::string_view under_home;
};

DirectoryRule rule_for(UserDirectory directory) {
  switch (directory) {
    case UserDirectory::cache:
      return {"XDG_CACHE_HOME", ".cache"};
    case UserDirectory::config:
      return {"XDG_CONFIG_HOME", ".config"};
    case UserDirectory::data:
      return {"XDG_DATA_HOME", ".local/share"};
    case UserDirectory::state:
      return {"XDG_STATE_HOME", ".local/state"};
  }
  std::unreachable();
}

std::optional<std::string> account_home_directory() {
  const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

}  // namespace

EnvLookup with_account_home(EnvLookup env) {
  return [env = std::move(env)](std::string_view name) -> std::optional<std::string> {
    if (name != "HOME") {
      return env(name);
    }
    if (auto home = absolute_value(env, "HOME")) {
      return home;
    }
    return account_home_directory();
  };
}

std::optional<std::string> home_directory(const EnvLookup& env) {
  return absolute_value(env, "HOME");
}

std::optional<std::string> user_directory(UserDirectory directory, const EnvLookup& env) {
  const DirectoryRule rule = rule_for(directory);
  if (auto value = absolute_value(env, rule.variable)) {
    return value;
  }
  auto home = home_directory(env);
  if (!home) {
    return std::nullopt;
  }
  return *home + "/" + std::string(rule.under_home);
}

std::optional<std::string> runtime_directory(const EnvLookup& env) {
  return absolute_value(env, "XDG_RUNTIME_DIR");
}

}  // namespace larkpost::support
