#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/app_handle.h"
#include "shell/command.h"

namespace larkpost::shell {

// A page channel: a callback id the page registered with its bridge, to which the application
// sends numbered messages. Message n reaches the page as runCallback(id, {message, index: n}).
// Copies share the message count; any thread may send.
class Channel {
 public:
  Channel(AppHandle app, std::string window_label, std::uint32_t callback_id);

  // The channel a page passed as the argument `key` of a call (the text "larkpost-channel:<callback id>"),
  // in the calling window. Fails with the argument-decoding messages.
  [[nodiscard]] static std::expected<Channel, std::string> from_arg(const AppHandle& app,
                                                                    const CommandCall& call,
                                                                    std::string_view key);

  // Evaluates the delivery of `message` in the window; a window that is gone drops it.
  void send(const nlohmann::json& message) const;

  [[nodiscard]] std::uint32_t id() const { return callback_id_; }

  // The script that delivers `message` as message number `index` to callback `callback_id`. The
  // JSON is written in ASCII with "</" escaped, so no value can end a script element or break
  // out of the literal.
  [[nodiscard]] static std::string delivery_script(std::uint32_t callback_id,
                                                   const nlohmann::json& message,
                                                   std::uint64_t index);

 private:
  AppHandle app_;
  std::string window_label_;
  std::uint32_t callback_id_;
  std::shared_ptr<std::atomic<std::uint64_t>> next_index_;
};

}  // namespace larkpost::shell
