#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bridge/origin_class.h"
#include "core/runtime/service_list.h"

namespace larkpost::bridge {

// Where a grant holds: on local pages, or on remote pages whose URL matches a pattern.
struct ExecutionContext {
  bool local = true;
  std::string remote_url_pattern;

  friend bool operator==(const ExecutionContext&, const ExecutionContext&) = default;
};

struct Grant {
  ExecutionContext context;
  std::vector<std::string> windows;   // glob patterns over window labels
  std::vector<std::string> webviews;  // glob patterns over web-view labels
  std::optional<std::uint64_t> scope_id;

  friend bool operator==(const Grant&, const Grant&) = default;
};

using GrantMap = std::map<std::string, std::vector<Grant>, std::less<>>;

// Which page may call which command. Built in and read-only.
struct PermissionTable {
  GrantMap allowed;
  GrantMap denied;
  std::map<std::uint64_t, nlohmann::json> command_scopes;
  std::map<std::string, nlohmann::json, std::less<>> global_scopes;
};

// The application's table: the union of the registered services' default permission sets, each
// command granted to the main window for local pages only, as its row says.
[[nodiscard]] PermissionTable permission_table(const runtime::ServiceList& services);

// The grants that let a page call `command`, or nothing when the call has no permission.
[[nodiscard]] std::optional<std::vector<Grant>> resolve_permission(const PermissionTable& table,
                                                                   std::string_view command,
                                                                   const OriginClass& origin,
                                                                   std::string_view window,
                                                                   std::string_view webview);

}  // namespace larkpost::bridge
