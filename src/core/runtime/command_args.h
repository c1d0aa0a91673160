#pragma once

#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/runtime/command.h"

namespace larkpost::runtime {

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

// Like required_arg<T> for an unsigned integer type, but a negative, fractional or too large
// number is an argument error instead of being converted.
template <class T>
std::expected<T, std::string> whole_number_arg(const CommandCall& call, std::string_view key) {
  auto value = required_arg<nlohmann::json>(call, key);
  if (!value) {
    return std::unexpected(value.error());
  }
  const bool whole = value->is_number_unsigned() ||
                     (value->is_number_integer() && value->get<std::int64_t>() >= 0);
  if (!whole || value->get<std::uint64_t>() > std::numeric_limits<T>::max()) {
    return std::unexpected("invalid args `" + std::string(key) + "` for command `" + call.command +
                           "`: expected a whole number from 0 to " +
                           std::to_string(std::numeric_limits<T>::max()) + ", found " +
                           value->dump());
  }
  return value->get<T>();
}

// The argument `key` as bytes: an array of whole numbers from 0 to 255.
inline std::expected<std::vector<std::uint8_t>, std::string> byte_array_arg(const CommandCall& call,
                                                                            std::string_view key) {
  auto value = required_arg<nlohmann::json>(call, key);
  if (!value) {
    return std::unexpected(value.error());
  }
  const auto invalid = [&](const std::string& found) {
    return std::unexpected("invalid args `" + std::string(key) + "` for command `" + call.command +
                           "`: expected an array of byte values, found " + found);
  };
  if (!value->is_array()) {
    return invalid(value->dump());
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value->size());
  for (const auto& element : *value) {
    const bool byte = element.is_number_integer() && element.get<std::int64_t>() >= 0 &&
                      element.get<std::int64_t>() <= 255;
    if (!byte) {
      return invalid(element.dump());
    }
    bytes.push_back(element.get<std::uint8_t>());
  }
  return bytes;
}

}  // namespace larkpost::runtime
