#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/command.h"

namespace larkpost::shell {

// Looks up the argument `key` among the members of a call's JSON payload and decodes it as T.
// A missing or null argument gives "command {} missing required key {}"; a value of the wrong
// type gives "invalid args `{}` for command `{}`: {}" with the decoder's detail.
template <class T>
std::expected<T, std::string> required_arg(const CommandCall& call, std::string_view key) {
  const auto* object = std::get_if<nlohmann::json>(&call.payload);
  if (object == nullptr || !object->is_object() || !object->contains(key) ||
      object->at(key).is_null()) {
    return std::unexpected("command " + call.command + " missing required key " + std::string(key));
  }
  try {
    return object->at(key).get<T>();
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected("invalid args `" + std::string(key) + "` for command `" + call.command +
                           "`: " + e.what());
  }
}

// Like required_arg, but a missing or null argument is no error.
template <class T>
std::expected<std::optional<T>, std::string> optional_arg(const CommandCall& call,
                                                          std::string_view key) {
  const auto* object = std::get_if<nlohmann::json>(&call.payload);
  if (object == nullptr || !object->is_object() || !object->contains(key) ||
      object->at(key).is_null()) {
    return std::optional<T>{};
  }
  auto value = required_arg<T>(call, key);
  if (!value)
    return std::unexpected(value.error());
  return std::optional<T>(std::move(*value));
}

}  // namespace larkpost::shell
