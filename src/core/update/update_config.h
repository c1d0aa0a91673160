#pragma once

#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/url/url.h"

namespace larkpost::update {

// The "updater" section of the configuration record. Keys it does not name ("active", "dialog",
// "windows") are ignored.
struct UpdateConfig {
  std::vector<url::Url> endpoints;
  std::string pubkey;  // Base64 of a minisign public-key file
  bool dangerous_insecure_transport_protocol = false;
  // The section's format has these two, in both spellings; the program's own record sets
  // neither, so the update client always checks certificates and host names.
  bool dangerous_accept_invalid_certs = false;
  bool dangerous_accept_invalid_hostnames = false;
};

// Reads the section (null when the record has none). Fails on a missing "pubkey" ("missing field
// `pubkey`"), a value of the wrong type ("invalid type, expected {wanted} for `{key}`"),
// an endpoint that is not a URL (the URL parser's message), and a flag given in both spellings
// ("duplicate field `{}`").
[[nodiscard]] std::expected<UpdateConfig, std::string> read_update_config(
    const nlohmann::json* section);

// Unless plain transport is allowed, every endpoint must use https: "The configured updater
// endpoint must use a secure protocol like `https`."
[[nodiscard]] std::expected<void, std::string> require_secure_endpoints(const UpdateConfig& config);

}  // namespace larkpost::update
