#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/runtime/app_handle.h"
#include "core/runtime/command.h"

namespace larkpost::runtime {

// A page channel: a callback id the page registered with its bridge, to which the application
// sends numbered messages. Message n reaches the page as runCallback(id, {message, index: n}),
// in the order sent. Copies share the message count; any thread may send.
class Channel {
 public:
  // The longest message literal that goes into a delivery script; a longer message is held in
  // the application's ChannelStore and the page fetches it. An evaluated script is copied to the
  // web process, parsed by the JavaScript parser and compiled, and its source is kept with the
  // compiled code; a fetched body costs one ipc request but is read by the JSON parser, which is
  // several times faster on large values and keeps nothing. Below a few KiB the request's fixed
  // cost dominates, above a few tens of KiB the script's parse does.
  static constexpr std::size_t kInlineLimit = 16 * 1024;

  Channel(AppHandle app, std::string window_label, std::uint32_t callback_id);

  // The channel a page passed as the argument `key` of a call, in the calling window. Pages pass
  // a channel as the text "larkpost-channel:<callback id>". Fails with the argument-decoding
  // messages.
  [[nodiscard]] static std::expected<Channel, std::string> from_arg(const AppHandle& app,
                                                                    const CommandCall& call,
                                                                    std::string_view key);

  // Evaluates the delivery of `message` in the window, inline or as a fetch of the held
  // message. A window that is gone, or a long message with no store to hold it, drops it.
  void send(const nlohmann::json& message) const;

  [[nodiscard]] std::uint32_t id() const { return callback_id_; }

 private:
  // Sends take their index and post their script under one lock, so the page is handed the
  // messages in index order.
  struct Sequence {
    std::mutex mutex;
    std::uint64_t next_index = 0;
  };

  AppHandle app_;
  std::string window_label_;
  std::uint32_t callback_id_;
  std::shared_ptr<Sequence> sequence_;
};

}  // namespace larkpost::runtime
