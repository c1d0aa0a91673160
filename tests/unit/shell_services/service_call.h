#pragma once

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "shell/service.h"
#include "support/fake_runtime.h"

namespace larkpost::shell::testing {

// What a service did with one call: whether it knew the command, and the answer it gave.
struct CallOutcome {
  bool handled = false;
  std::optional<Answer> answer;

  [[nodiscard]] bool ok() const { return answer && answer->ok; }
  [[nodiscard]] nlohmann::json json() const {
    return std::get<nlohmann::ordered_json>(answer->body);
  }
  // The error message of a failed call; empty for a success.
  [[nodiscard]] std::string error() const {
    return answer && !answer->ok ? json().get<std::string>() : std::string();
  }
};

// Calls `command` of `service` from the window and web view "main" with `payload`.
inline CallOutcome call_with_body(Service& service, const larkpost::testing::FakeApp& app,
                                  std::string command, Body payload) {
  CallOutcome outcome;
  Reply reply([&outcome](Answer answer) { outcome.answer = std::move(answer); });
  const CommandCall call{std::move(command), std::move(payload), "main", "main"};
  outcome.handled = service.handle(app.handle, call, reply);
  return outcome;
}

// Calls `command` with the JSON arguments `args`.
inline CallOutcome call(Service& service, const larkpost::testing::FakeApp& app,
                        std::string command, nlohmann::json args = nlohmann::json::object()) {
  return call_with_body(service, app, std::move(command), Body(std::move(args)));
}

}  // namespace larkpost::shell::testing
