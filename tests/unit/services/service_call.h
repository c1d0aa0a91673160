#pragma once

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "shell/service.h"
#include "support/fake_runtime.h"

namespace larkpost::services::testing {

// What a service did with one call: whether it knew the command, and the answer it gave.
struct CallOutcome {
  bool handled = false;
  std::optional<larkpost::shell::Answer> answer;

  // The answer's JSON body, as ok (true) or error (false).
  [[nodiscard]] std::pair<bool, nlohmann::json> json() const {
    return {answer->ok, std::get<nlohmann::ordered_json>(answer->body)};
  }
};

inline CallOutcome call_service(larkpost::shell::Service& service,
                                const larkpost::testing::FakeApp& app, std::string command,
                                nlohmann::json payload = nlohmann::json::object()) {
  CallOutcome outcome;
  larkpost::shell::Reply reply(
      [&outcome](larkpost::shell::Answer answer) { outcome.answer = std::move(answer); });
  larkpost::shell::CommandCall call{std::move(command), std::move(payload), "main", "main"};
  outcome.handled = service.handle(app.handle, call, reply);
  return outcome;
}

// The pair CallOutcome::json() gives for an ok answer and for an error message.
inline std::pair<bool, nlohmann::json> ok(nlohmann::json value) {
  return {true, std::move(value)};
}
inline std::pair<bool, nlohmann::json> error(std::string message) {
  return {false, nlohmann::json(std::move(message))};
}

}  // namespace larkpost::services::testing
