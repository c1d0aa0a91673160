#pragma once

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/runtime/service.h"
#include "support/fake_runtime.h"

namespace larkpost::testing {

// What a service did with one call: whether it handles the command, and the answer it gave.
struct CallOutcome {
  bool handled = false;
  std::optional<runtime::Answer> answer;

  [[nodiscard]] bool ok() const { return answer && answer->ok; }
  [[nodiscard]] nlohmann::json json() const {
    return std::get<nlohmann::ordered_json>(answer->body);
  }
  // The error message of a failed call; empty for a success.
  [[nodiscard]] std::string error() const {
    return answer && !answer->ok ? json().get<std::string>() : std::string();
  }
  // The answer as ok (true) or error (false) with its JSON body, to compare with ok() or error().
  [[nodiscard]] std::pair<bool, nlohmann::json> result() const { return {answer->ok, json()}; }
};

// Calls `command` of `service` from the window and web view "main" with `payload`, as the
// dispatcher does once a call is allowed.
inline CallOutcome call_with_body(const runtime::Service& service, const FakeApp& app,
                                  std::string command, runtime::Body payload) {
  CallOutcome outcome;
  const runtime::Command* found = runtime::find_command(service, command);
  outcome.handled = found != nullptr && found->handle;
  if (outcome.handled) {
    runtime::Reply reply(
        [&outcome](runtime::Answer answer) { outcome.answer = std::move(answer); });
    found->handle(app.handle,
                  runtime::CommandCall{std::move(command), std::move(payload), "main", "main"},
                  reply);
  }
  return outcome;
}

// Calls `command` with the JSON arguments `args`.
inline CallOutcome call(const runtime::Service& service, const FakeApp& app, std::string command,
                        nlohmann::json args = nlohmann::json::object()) {
  return call_with_body(service, app, std::move(command), runtime::Body(std::move(args)));
}

// What CallOutcome::result() gives for an ok answer and for an error message.
inline std::pair<bool, nlohmann::json> ok(nlohmann::json value) {
  return {true, std::move(value)};
}
inline std::pair<bool, nlohmann::json> error(std::string message) {
  return {false, nlohmann::json(std::move(message))};
}

}  // namespace larkpost::testing
