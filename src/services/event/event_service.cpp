#include "services/event/event_service.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "core/bridge/event_listeners.h"
#include "core/runtime/command_args.h"
#include "core/runtime/script_literal.h"

namespace larkpost::services::event {

namespace {

// Scripts append ".deliver(...)" or ".register(...)" to this expression, so the page object it
// finds must offer both.
const std::string kInternals = "window.__LARKPOST_EVENTS__[Symbol.for(\"larkpost.events\")]";

void deliver(const runtime::AppHandle& app, const std::string& window, std::string_view event,
             const nlohmann::json& payload, const std::vector<std::uint32_t>& ids) {
  auto handle = app.window(window);
  if (!handle)
    return;
  const nlohmann::json message = {{"event", event}, {"payload", payload}};
  handle->request(runtime::request::Eval{kInternals + ".deliver(" +
                                         runtime::script_literal(message) + ", " +
                                         runtime::script_literal(ids) + ")"});
}

void emit_to(const runtime::AppHandle& app, std::string_view event, const nlohmann::json& payload,
             const std::string* only_window) {
  auto listeners = app.state<bridge::EventListeners>();
  if (!listeners)
    return;
  for (const auto& [window, ids] : listeners->addressed(std::string(event), only_window)) {
    deliver(app, window, event, payload, ids);
  }
}

std::expected<std::string, std::string> event_arg(const runtime::CommandCall& call) {
  auto event = runtime::required_arg<std::string>(call, "event");
  if (!event)
    return event;
  if (!valid_event_name(*event)) {
    return std::unexpected("only alphanumeric, '-', '/', ':', '_' permitted for event names: " +
                           *event);
  }
  return event;
}

// A target is a window label, or an object naming one under "label".
std::optional<std::string> target_label(const nlohmann::json& target) {
  if (target.is_string())
    return target.get<std::string>();
  if (target.is_object() && target.contains("label") && target["label"].is_string()) {
    return target["label"].get<std::string>();
  }
  return std::nullopt;
}

}  // namespace

bool valid_event_name(std::string_view name) {
  return std::ranges::all_of(name, [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

void emit_event(const runtime::AppHandle& app, std::string_view event,
                const nlohmann::json& payload) {
  emit_to(app, event, payload, nullptr);
}

std::expected<void, std::string> EventService::initialise(const runtime::AppHandle& app,
                                                          const nlohmann::json*) {
  app.manage(std::make_shared<bridge::EventListeners>());
  return {};
}

namespace {

// Decodes a call's arguments in turn; the first one that fails answers the call.
struct Arguments {
  std::optional<std::string> failure;

  // Returns an empty T after a failure so that decoding can go on; callers must test `failure`
  // before using a value. If both arguments of "listen" are bad, the event's error is the one
  // answered.
  template <class T>
  T take(std::expected<T, std::string> decoded) {
    if (!decoded) {
      if (!failure) {
        failure = decoded.error();
      }
      return T{};
    }
    return std::move(*decoded);
  }
};

void listen(const runtime::AppHandle& app, const runtime::CommandCall& call,
            const runtime::Reply& reply) {
  Arguments args;
  auto event = args.take(event_arg(call));
  auto handler = args.take(runtime::required_arg<std::uint32_t>(call, "handler"));
  if (args.failure) {
    reply.error(*args.failure);
    return;
  }
  const std::uint32_t id =
      app.state<bridge::EventListeners>()->add(call.window_label, event, handler);
  if (auto window = app.window(call.window_label)) {
    window->request(
        runtime::request::Eval{kInternals + ".register(" + runtime::script_literal(event) + ", " +
                               std::to_string(id) + ", " + std::to_string(handler) + ")"});
  }
  reply.ok(id);
}

void unlisten(const runtime::AppHandle& app, const runtime::CommandCall& call,
              const runtime::Reply& reply) {
  Arguments args;
  auto event = args.take(event_arg(call));
  auto id = args.take(runtime::required_arg<std::uint32_t>(call, "eventId"));
  if (args.failure) {
    reply.error(*args.failure);
    return;
  }
  app.state<bridge::EventListeners>()->remove(call.window_label, event, id);
  reply.ok(nullptr);
}

// "emit" sends to every target, "emit_to" to the one its `target` names.
void emit(const runtime::AppHandle& app, const runtime::CommandCall& call,
          const runtime::Reply& reply, bool targeted) {
  Arguments args;
  auto target = targeted ? args.take(runtime::required_arg<nlohmann::json>(call, "target"))
                         : nlohmann::json();
  auto event = args.take(event_arg(call));
  auto payload = args.take(runtime::optional_arg<nlohmann::json>(call, "payload"));
  if (args.failure) {
    reply.error(*args.failure);
    return;
  }
  auto label = target_label(target);
  if (targeted && !label) {
    reply.error("invalid args `target` for command `emit_to`: expected a window label");
    return;
  }
  emit_to(app, event, payload.value_or(nullptr), targeted ? &*label : nullptr);
  reply.ok(nullptr);
}

const std::vector<runtime::Command> kCommands = {
    {"emit", runtime::Callers::main_window,
     [](const runtime::AppHandle& app, const runtime::CommandCall& call,
        const runtime::Reply& reply) { emit(app, call, reply, false); }},
    {"emit_to", runtime::Callers::main_window,
     [](const runtime::AppHandle& app, const runtime::CommandCall& call,
        const runtime::Reply& reply) { emit(app, call, reply, true); }},
    {"listen", runtime::Callers::main_window, listen},
    {"unlisten", runtime::Callers::main_window, unlisten},
};

}  // namespace

std::span<const runtime::Command> EventService::commands() const {
  return kCommands;
}

}  // namespace larkpost::services::event
