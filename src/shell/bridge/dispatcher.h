#pragma once

#include <string>

#include "shell/app_handle.h"
#include "shell/bridge/ipc_call.h"
#include "shell/bridge/origin_class.h"
#include "shell/bridge/permission_table.h"
#include "shell/command.h"
#include "shell/service_list.h"

namespace larkpost::bridge {

// The page that sent a call.
struct CallSource {
  std::string window_label;
  std::string webview_label;
};

// Routes page calls to the services: key check, origin class, permission, service lookup. The
// same for both routes. Runs on the main thread; a service may answer later from any thread.
class Dispatcher {
 public:
  Dispatcher(std::string invoke_key, const PermissionTable& table, OriginRules rules,
             const shell::ServiceList& services)
      : invoke_key_(std::move(invoke_key)),
        table_(table),
        rules_(std::move(rules)),
        services_(services) {}

  // Answers `call` through `reply` exactly once, except a call with the wrong invoke key, which
  // is dropped unanswered.
  void dispatch(const shell::AppHandle& app, const IpcCall& call, const CallSource& source,
                const shell::Reply& reply) const;

 private:
  void fetch_channel(const shell::AppHandle& app, const IpcCall& call, const CallSource& source,
                     const shell::Reply& reply) const;

  std::string invoke_key_;
  const PermissionTable& table_;
  OriginRules rules_;
  const shell::ServiceList& services_;
};

}  // namespace larkpost::bridge
