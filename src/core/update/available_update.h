#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/support/rfc3339.h"
#include "core/update/http_client.h"
#include "core/update/package_kind.h"

namespace larkpost::update {

// How update requests are made: the extra headers and the client's settings.
struct RequestSettings {
  HeaderList headers;
  ClientOptions client;
};

// A release a check found to offer, with everything its download and installation need.
struct AvailableUpdate {
  std::string current_version;
  std::string version;  // canonical text, without the leading "v" characters the manifest had
  std::optional<support::DateTime> date;
  std::optional<std::string> notes;
  std::string download_url;
  std::string signature;            // Base64 of the minisign signature file
  nlohmann::ordered_json raw_json;  // members in the order the server sent them
  std::string target;
  std::string installed_program;
  PackageKind package_kind = PackageKind::unknown;
  RequestSettings request;
  std::string pubkey;  // Base64 of the minisign public-key file
};

}  // namespace larkpost::update
