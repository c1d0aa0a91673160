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
  // Only a length mismatch ends the comparison early; keys of equal length are read to the end,
  // with every difference gathered in diff.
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

Dispatcher::Route Dispatcher::route(const IpcCall& call, const CallSource& source) const {
  if (call.command == names::kChannelFetchCommand) {
    return ChannelFetch{};
  }
  const OriginClass origin = classify_origin(call.origin_url, rules_);
  const bool service_command = call.command.starts_with(kServicePrefix);
  if (service_command && !resolve_permission(table_, call.command, origin, source.window_label,
                                             source.webview_label)) {
    return "Command " + call.command + " not allowed by ACL";
  }
  if (!service_command) {
    return "Command " + call.command + " not found";
  }

  const std::string_view rest = std::string_view(call.command).substr(kServicePrefix.size());
  const auto bar = rest.find('|');
  const std::string_view service_name = rest.substr(0, bar);
  const std::string_view command = bar == std::string_view::npos ? "" : rest.substr(bar + 1);
  runtime::Service* service = services_.find(service_name);
  if (service == nullptr) {
    return "plugin " + std::string(service_name) + " not found";
  }
  const runtime::Command* handler = runtime::find_command(*service, command);
  if (handler == nullptr || !handler->handle) {
    return "Command " + std::string(command) + " not found";
  }
  return handler;
}

bool Dispatcher::takes_payload(const IpcCall& call, const CallSource& source) const {
  return std::holds_alternative<const runtime::Command*>(route(call, source));
}

void Dispatcher::dispatch(const runtime::AppHandle& app, const IpcCall& call,
                          const CallSource& source, const runtime::Reply& reply) const {
  if (!admits(call))
    return;
  const Route found = route(call, source);
  if (std::holds_alternative<ChannelFetch>(found)) {
    fetch_channel(app, call, source, reply);
  } else if (const auto* refusal = std::get_if<std::string>(&found)) {
    reply.error(*refusal);
  } else {
    const runtime::Command* handler = std::get<const runtime::Command*>(found);
    handler->handle(app,
                    runtime::CommandCall{std::string(handler->name), call.payload,
                                         source.window_label, source.webview_label},
                    reply);
  }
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
