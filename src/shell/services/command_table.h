#pragma once

#include <cstdint>
#include <expected>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/command.h"
#include "shell/command_args.h"

namespace larkpost::shell {

// What a synchronous command gives: the answer's body, or an error message.
using Outcome = std::expected<Body, std::string>;

// One command of a service: its name and the function that answers it from the service's
// environment `Env`.
template <class Env>
struct CommandRow {
  std::string_view name;
  Outcome (*run)(Env& env, const CommandCall& call);
};

// Answers `call` with the row named like its command. Returns false, without answering, when no
// row has that name.
template <class Env>
bool answer_from_table(std::span<const CommandRow<Env>> rows, Env& env, const CommandCall& call,
                       const Reply& reply) {
  for (const auto& row : rows) {
    if (row.name == call.command) {
      auto outcome = row.run(env, call);
      reply.send(outcome ? Answer::success_body(std::move(*outcome))
                         : Answer::failure(outcome.error()));
      return true;
    }
  }
  return false;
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

}  // namespace larkpost::shell
