/*
 * Carries events between the application and its pages through a table of listeners,
 * EventListeners, that the application manages. Pages add and remove entries with "listen" and
 * "unlisten". Both emit commands and emit_event meet in emit_to, which looks up the addressed ids
 * for each window and has deliver run a script there. initialise must come first, because listen
 * and unlisten count on the table being there, while emit_to returns quietly without one.
 */
#include "services/event/event_service.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "core/bridge/event_listeners.h"
#include "core/runtime/command_args.h"
#include "core/runtime/script_literal.h"

namespace larkpost::bridge {

namespace {

// Scripts append ".deliver(...)" or ".register(...)" to this expression, so the page object it
// finds must offer both.
const std::string kInternals = "window.__LARKPOST_EVENTS__[Symbol.for(\"larkpost.events\")]";

void deliver(const shell::AppHandle& app, const std::string& window, std::string_view event,
             const nlohmann::json& payload, const std::vector<std::uint32_t>& ids) {
  auto handle = app.window(window);
  if (!handle)
    return;
  const nlohmann::json message = {{"event", event}, {"payload", payload}};
  handle->request(shell::request::Eval{kInternals + ".deliver(" + shell::script_literal(message) +
                                       ", " + shell::script_literal(ids) + ")"});
}

// A null `only_window` addresses listeners in every window. The ids are grouped by window, so
// listeners 3 and 7 in one window share a single script.
void emit_to(const shell::AppHandle& app, std::string_view event, const nlohmann::json& payload,
             const std::string* only_window) {
  auto listeners = app.state<EventListeners>();
  if (!listeners)
    return;
  for (const auto& [window, ids] : listeners->addressed(std::string(event), only_window)) {
    deliver(app, window, event, payload, ids);
  }
}

std::expected<std::string, std::string> event_arg(const shell::CommandCall& call) {
  auto event = shell::required_arg<std::string>(call, "event");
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

void emit_event(const shell::AppHandle& app, std::string_view event,
                const nlohmann::json& payload) {
  emit_to(app, event, payload, nullptr);
}

std::expected<void, std::string> EventService::initialise(const shell::AppHandle& app,
                                                          const nlohmann::json*) {
  app.manage(std::make_shared<EventListeners>());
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

void listen(const shell::AppHandle& app, const shell::CommandCall& call,
            const shell::Reply& reply) {
  Arguments args;
  auto event = args.take(event_arg(call));
  auto handler = args.take(shell::required_arg<std::uint32_t>(call, "handler"));
  if (args.failure) {
    reply.error(*args.failure);
    return;
  }
  // The id made here is what "unlisten" expects as `eventId`. The page is told both this id and
  // its own handler number.
  const std::uint32_t id = app.state<EventListeners>()->add(call.window_label, event, handler);
  if (auto window = app.window(call.window_label)) {
    window->request(shell::request::Eval{kInternals + ".register(" + shell::script_literal(event) +
                                         ", " + std::to_string(id) + ", " +
                                         std::to_string(handler) + ")"});
  }
  reply.ok(id);
}

void unlisten(const shell::AppHandle& app, const shell::CommandCall& call,
              const shell::Reply& reply) {
  Arguments args;
  auto event = args.take(event_arg(call));
  auto id = args.take(shell::required_arg<std::uint32_t>(call, "eventId"));
  if (args.failure) {
    reply.error(*args.failure);
    return;
  }
  // Removal is keyed by the calling window's label as well as the event and id.
  app.state<EventListeners>()->remove(call.window_label, event, id);
  reply.ok(nullptr);
}

// "emit" sends to every target, "emit_to" to the one its `target` names.
void emit(const shell::AppHandle& app, const shell::CommandCall& call, const shell::Reply& reply,
          bool targeted) {
  Arguments args;
  auto target =
      targeted ? args.take(shell::required_arg<nlohmann::json>(call, "target")) : nlohmann::json();
  auto event = args.take(event_arg(call));
  auto payload = args.take(shell::optional_arg<nlohmann::json>(call, "payload"));
  if (args.failure) {
    reply.error(*args.failure);
    return;
  }
  // For a plain "emit" the target is JSON null and yields no label, which is accepted. For
  // "emit_to", "main" and {"label": "main"} both give main, while the number 5 is answered with an
  // error.
  auto label = target_label(target);
  if (targeted && !label) {
    reply.error("invalid args `target` for command `emit_to`: expected a window label");
    return;
  }
  // A missing payload is sent as JSON null.
  emit_to(app, event, payload.value_or(nullptr), targeted ? &*label : nullptr);
  reply.ok(nullptr);
}

const std::vector<shell::Command> kCommands = {
    {"emit", shell::Callers::main_window,
     [](const shell::AppHandle& app, const shell::CommandCall& call, const shell::Reply& reply) {
       emit(app, call, reply, false);
     }},
    {"emit_to", shell::Callers::main_window,
     [](const shell::AppHandle& app, const shell::CommandCall& call, const shell::Reply& reply) {
       emit(app, call, reply, true);
     }},
    {"listen", shell::Callers::main_window, listen},
    {"unlisten", shell::Callers::main_window, unlisten},
};

}  // namespace

std::span<const shell::Command> EventService::commands() const {
  return kCommands;
}

}  // namespace larkpost::bridge
