#pragma once

#include <string>
#include <variant>

#include "core/bridge/ipc_call.h"
#include "core/bridge/origin_class.h"
#include "core/bridge/permission_table.h"
#include "core/runtime/app_handle.h"
#include "core/runtime/command.h"
#include "core/runtime/service_list.h"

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
  Dispatcher(std::string invoke_key, PermissionTable table, OriginRules rules,
             const runtime::ServiceList& services)
      : invoke_key_(std::move(invoke_key)),
        table_(std::move(table)),
        rules_(std::move(rules)),
        services_(services) {}

  // Whether `call` carries this run's invoke key; a call that does not is dropped unanswered,
  // which is logged here. The scheme route asks before it reads a request's body.
  [[nodiscard]] bool admits(const IpcCall& call) const;

  // Whether `call` reaches a service's handler, the one use of its payload. Every other call is
  // answered from its command, origin, page and headers alone (a refusal, the channel fetch), so
  // the scheme route then reads none of its body.
  [[nodiscard]] bool takes_payload(const IpcCall& call, const CallSource& source) const;

  // Answers `call` through `reply` exactly once, except a call with the wrong invoke key, which
  // is dropped unanswered.
  void dispatch(const runtime::AppHandle& app, const IpcCall& call, const CallSource& source,
                const runtime::Reply& reply) const;

  [[nodiscard]] const PermissionTable& permissions() const { return table_; }

 private:
  // Where a call goes: the channel fetch, a service's handler, or the refusal it is answered.
  struct ChannelFetch {};
  using Route = std::variant<ChannelFetch, const runtime::Command*, std::string>;
  [[nodiscard]] Route route(const IpcCall& call, const CallSource& source) const;

  void fetch_channel(const runtime::AppHandle& app, const IpcCall& call, const CallSource& source,
                     const runtime::Reply& reply) const;

  std::string invoke_key_;
  PermissionTable table_;
  OriginRules rules_;
  const runtime::ServiceList& services_;
};

}  // namespace larkpost::bridge
