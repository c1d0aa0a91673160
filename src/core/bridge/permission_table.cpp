#include "core/bridge/permission_table.h"

#include <algorithm>

#include "core/bridge/glob.h"

namespace larkpost::bridge {

namespace {

// Once either side is local both must be, so a local grant never covers a remote page, nor a
// remote grant a local one. The pattern is matched only when both are remote.
bool context_matches(const ExecutionContext& context, const OriginClass& origin) {
  if (context.local || origin.local) {
    return context.local && origin.local;
  }
  return glob_match(context.remote_url_pattern, origin.url);
}

bool applies(const Grant& grant, std::string_view window, std::string_view webview) {
  auto any = [](const std::vector<std::string>& patterns, std::string_view label) {
    return std::ranges::any_of(patterns, [&](const auto& p) { return glob_match(p, label); });
  };
  // Either label is enough. An empty pattern list matches nothing, so a grant with both lists
  // empty applies to no page.
  return any(grant.webviews, webview) || any(grant.windows, window);
}

}  // namespace

PermissionTable permission_table(const runtime::ServiceList& services) {
  Grant main_window_local;
  main_window_local.windows = {"main"};
  PermissionTable table;
  for (const auto& service : services.services()) {
    for (const auto& command : service->commands()) {
      if (command.callers == runtime::Callers::nobody) {
        continue;
      }
      auto& grants =
          table.allowed["plugin:" + std::string(service->name()) + "|" + std::string(command.name)];
      grants.push_back(main_window_local);
      if (command.callers == runtime::Callers::main_window_twice) {
        grants.push_back(main_window_local);
      }
    }
  }
  return table;
}

std::optional<std::vector<Grant>> resolve_permission(const PermissionTable& table,
                                                     std::string_view command,
                                                     const OriginClass& origin,
                                                     std::string_view window,
                                                     std::string_view webview) {
  if (auto denied = table.denied.find(command); denied != table.denied.end()) {
    // A denial looks at the origin alone: its window and webview patterns are not consulted, so it
    // holds whatever the labels.
    for (const auto& grant : denied->second) {
      if (context_matches(grant.context, origin)) {
        return std::nullopt;
      }
    }
  }
  auto allowed = table.allowed.find(command);
  if (allowed == table.allowed.end()) {
    return std::nullopt;
  }
  std::vector<Grant> grants;
  for (const auto& grant : allowed->second) {
    if (context_matches(grant.context, origin) && applies(grant, window, webview)) {
      grants.push_back(grant);
    }
  }
  if (grants.empty()) {
    return std::nullopt;
  }
  return grants;
}

}  // namespace larkpost::bridge
