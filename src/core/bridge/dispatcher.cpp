#include "core/bridge/dispatcher.h"

#include <cstdio>

#include "core/bridge/page_names.h"
#include "core/runtime/channel_store.h"

namespace larkpost::bridge {

namespace {

constexpr std::string_view kServicePrefix = "plugin:";

// Compares without leaving a timing trail of how much of the key was right.
bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

}  // namespace

bool Dispatcher::admits(const IpcCall& call) const {
  if (!same_key(call.invoke_key, invoke_key_)) {
    std::fputs("page call dropped: its invoke key does not match this run's key\n", stderr);
    return false;
  }
  return true;
}

void Dispatcher::dispatch(const runtime::AppHandle& app, const IpcCall& call,
                          const CallSource& source, const runtime::Reply& reply) const {
  if (!admits(call))
    return;
  const OriginClass origin = classify_origin(call.origin_url, rules_);
  const bool service_command = call.command.starts_with(kServicePrefix);

  if (call.command == names::kChannelFetchCommand) {
    fetch_channel(app, call, source, reply);
    return;
  }
  if (service_command && !resolve_permission(table_, call.command, origin, source.window_label,
                                             source.webview_label)) {
    reply.error("Command " + call.command + " not allowed by ACL");
    return;
  }
  if (!service_command) {
    reply.error("Command " + call.command + " not found");
    return;
  }

  const std::string_view rest = std::string_view(call.command).substr(kServicePrefix.size());
  const auto bar = rest.find('|');
  const std::string_view service_name = rest.substr(0, bar);
  const std::string_view command = bar == std::string_view::npos ? "" : rest.substr(bar + 1);
  runtime::Service* service = services_.find(service_name);
  if (service == nullptr) {
    reply.error("plugin " + std::string(service_name) + " not found");
    return;
  }
  const runtime::Command* handler = runtime::find_command(*service, command);
  if (handler == nullptr || !handler->handle) {
    reply.error("Command " + std::string(command) + " not found");
    return;
  }
  handler->handle(app,
                  runtime::CommandCall{std::string(command), call.payload, source.window_label,
                                       source.webview_label},
                  reply);
}

void Dispatcher::fetch_channel(const runtime::AppHandle& app, const IpcCall& call,
                               const CallSource& source, const runtime::Reply& reply) const {
  auto header = call.headers.find(names::kChannelHeaderLower);
  if (header == call.headers.end()) {
    reply.error("missing channel id header");
    return;
  }
  auto store = app.state<runtime::ChannelStore>();
  auto held = store ? store->take(header->second, source.window_label) : std::nullopt;
  if (!held) {
    reply.error("data not found");
    return;
  }
  reply.send(std::move(*held));
}

}  // namespace larkpost::bridge
