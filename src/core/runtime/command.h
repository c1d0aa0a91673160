#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/runtime/task.h"

namespace larkpost::runtime {

// A call body: a JSON value, or raw bytes.
using Body = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// An answer body: a JSON value whose objects keep their members in the order the service wrote
// them (pages see that order in Object.keys), or raw bytes.
using AnswerBody = std::variant<nlohmann::ordered_json, std::vector<std::uint8_t>>;

// What a service command answers: ok with a body, or an error whose body is the error value in
// JSON form (a JSON string for every message text).
struct Answer {
  bool ok = true;
  AnswerBody body;

  static Answer success(nlohmann::ordered_json value) { return {true, std::move(value)}; }
  static Answer bytes(std::vector<std::uint8_t> value) { return {true, std::move(value)}; }
  static Answer success_body(Body body) {
    if (auto* bytes_body = std::get_if<std::vector<std::uint8_t>>(&body)) {
      return bytes(std::move(*bytes_body));
    }
    return success(std::move(std::get<nlohmann::json>(body)));
  }
  static Answer failure(std::string message) {
    return {false, nlohmann::ordered_json(std::move(message))};
  }
};

// A service command call after the bridge has checked and dispatched it.
struct CommandCall {
  std::string command;  // the part after "|", such as "notify"
  Body payload;
  std::string window_label;
  std::string webview_label;
};

// Delivers a call's answer back to the page that sent it. Copies share one slot: the first
// answer is sent and any later one is ignored, so a call is answered exactly once. May be used
// from any thread.
class Reply {
 public:
  explicit Reply(std::function<void(Answer)> deliver)
      : slot_(std::make_shared<Slot>(std::move(deliver))) {}

  void send(Answer answer) const {
    std::function<void(Answer)> deliver;
    {
      std::lock_guard lock(slot_->mutex);
      deliver = std::exchange(slot_->deliver, nullptr);
    }
    if (deliver)
      deliver(std::move(answer));
  }
  void ok(nlohmann::ordered_json value) const { send(Answer::success(std::move(value))); }
  void error(std::string message) const { send(Answer::failure(std::move(message))); }
  // The failure path of a task that answers this call: the failure's text as the error.
  [[nodiscard]] TaskFailed as_task_failure() const {
    return [reply = *this](std::string message) { reply.error(std::move(message)); };
  }

 private:
  struct Slot {
    explicit Slot(std::function<void(Answer)> d) : deliver(std::move(d)) {}
    std::mutex mutex;
    std::function<void(Answer)> deliver;
  };
  std::shared_ptr<Slot> slot_;
};

}  // namespace larkpost::runtime
