#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/runtime/command.h"

namespace larkpost::bridge {

// A page's call as either route delivers it, before dispatch.
struct IpcCall {
  std::string command;
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  runtime::Body payload;
  // Request headers; names in lower case.
  std::map<std::string, std::string, std::less<>> headers;
  std::string invoke_key;
  // The Origin header on the scheme route; on the message route, the address the sending
  // document was loaded from, as its relay recorded it when the document started.
  std::string origin_url;
};

}  // namespace larkpost::bridge
