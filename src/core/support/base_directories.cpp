#include "core/support/base_directories.h"

#include <string_view>
#include <utility>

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

}  // namespace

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
