/*
 * Turns the updater section of a JSON configuration into an UpdateConfig and checks the transport
 * of its endpoints. read_update_config reads the endpoints, then the key, then the three flags,
 * and returns the first error it meets, so a caller gets either a full config or one message. It
 * doesn't look at URL schemes; require_secure_endpoints does that on the finished config and has
 * to be called separately.
 */
#include "core/update/update_config.h"

#include <string_view>

namespace larkpost::update {

namespace {

using nlohmann::json;

std::unexpected<std::string> invalid_type(std::string_view wanted, std::string_view key) {
  return std::unexpected("invalid type, expected " + std::string(wanted) + " for `" +
                         std::string(key) + "`");
}

// A flag that the record may spell in camel case or with hyphens, but not both.
std::expected<bool, std::string> read_flag(const json& section, std::string_view camel,
                                           std::string_view hyphenated) {
  const auto first = section.find(camel);
  const auto second = section.find(hyphenated);
  // Having both spellings is an error even when their values agree, and the message names only the
  // camel-case one.
  if (first != section.end() && second != section.end()) {
    return std::unexpected("duplicate field `" + std::string(camel) + "`");
  }
  // If neither key is present, second is the end iterator, so the test below covers that case and
  // the flag defaults to false.
  const auto found = first != section.end() ? first : second;
  if (found == section.end()) {
    return false;
  }
  if (!found->is_boolean()) {
    return invalid_type("a boolean", camel);
  }
  return found->get<bool>();
}

std::expected<std::vector<url::Url>, std::string> read_endpoints(const json& section) {
  std::vector<url::Url> endpoints;
  const auto found = section.find("endpoints");
  // A missing or null list gives no endpoints, whereas a null flag or pubkey is a type error.
  if (found == section.end() || found->is_null()) {
    return endpoints;
  }
  if (!found->is_array()) {
    return invalid_type("an array of URL strings", "endpoints");
  }
  for (const json& item : *found) {
    if (!item.is_string()) {
      return invalid_type("a URL string", "endpoints");
    }
    auto endpoint = url::parse(item.get<std::string>());
    if (!endpoint) {
      return std::unexpected(endpoint.error());
    }
    endpoints.push_back(std::move(*endpoint));
  }
  return endpoints;
}

}  // namespace

std::expected<UpdateConfig, std::string> read_update_config(const json* section) {
  // A null pointer is read as an empty object, so it fails below with the missing pubkey message.
  // The object is a named local because values may refer to it until the function returns.
  const json empty = json::object();
  const json& values = section != nullptr ? *section : empty;
  if (!values.is_object()) {
    return std::unexpected(std::string("invalid type, expected the updater settings object"));
  }
  UpdateConfig config;
  auto endpoints = read_endpoints(values);
  if (!endpoints) {
    return std::unexpected(endpoints.error());
  }
  config.endpoints = std::move(*endpoints);

  const auto pubkey = values.find("pubkey");
  if (pubkey == values.end()) {
    return std::unexpected(std::string("missing field `pubkey`"));
  }
  if (!pubkey->is_string()) {
    return invalid_type("a string", "pubkey");
  }
  config.pubkey = pubkey->get<std::string>();

  // Pairs each bool member with its two spellings, so a new flag needs only one more row in the
  // loop below.
  struct Flag {
    bool UpdateConfig::*member;
    std::string_view camel;
    std::string_view hyphenated;
  };
  for (const Flag& flag : {
           Flag{&UpdateConfig::dangerous_insecure_transport_protocol,
                "dangerousInsecureTransportProtocol", "dangerous-insecure-transport-protocol"},
           Flag{&UpdateConfig::dangerous_accept_invalid_certs, "dangerousAcceptInvalidCerts",
                "dangerous-accept-invalid-certs"},
           Flag{&UpdateConfig::dangerous_accept_invalid_hostnames,
                "dangerousAcceptInvalidHostnames", "dangerous-accept-invalid-hostnames"},
       }) {
    auto value = read_flag(values, flag.camel, flag.hyphenated);
    if (!value) {
      return std::unexpected(value.error());
    }
    config.*flag.member = *value;
  }
  return config;
}

std::expected<void, std::string> require_secure_endpoints(const UpdateConfig& config) {
  if (config.dangerous_insecure_transport_protocol) {
    return {};
  }
  for (const url::Url& endpoint : config.endpoints) {
    if (endpoint.scheme() != "https") {
      return std::unexpected(
          std::string("The configured updater endpoint must use a secure protocol like `https`."));
    }
  }
  return {};
}

}  // namespace larkpost::update
