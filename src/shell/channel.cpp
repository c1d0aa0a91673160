/*
 * Turns a channel argument of a page's call into a Channel and sends messages back through it.
 * from_arg checks the text and ties the callback id to the calling window's label; send numbers a
 * message, looks the window up by that label and asks it to evaluate the delivery script.
 */
#include "shell/channel.h"

#include <charconv>

#include <limits>

#include "shell/script_literal.h"

namespace larkpost::shell {

Channel::Channel(AppHandle app, std::string window_label, std::uint32_t callback_id)
    : app_(std::move(app)),
      window_label_(std::move(window_label)),
      callback_id_(callback_id),
      next_index_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

std::expected<Channel, std::string> Channel::from_arg(const AppHandle& app, const CommandCall& call,
                                                      std::string_view key) {
  const auto* payload = std::get_if<nlohmann::json>(&call.payload);
  const auto missing = [&] {
    return std::unexpected("command " + call.command + " missing required key " + std::string(key));
  };
  // A payload that is not a JSON object counts as a missing argument, with the same text as
  // required_arg gives.
  if (payload == nullptr || !payload->is_object()) {
    return missing();
  }
  const auto found = payload->find(key);
  if (found == payload->end() || found->is_null()) {
    return missing();
  }
  // Pages pass a channel as "larkpost-channel:<callback id>".
  constexpr std::string_view kPrefix = "larkpost-channel:";
  const auto invalid = [&] {
    return std::unexpected("invalid args `" + std::string(key) + "` for command `" + call.command +
                           "`: expected a channel (larkpost-channel:<id>), found " + found->dump());
  };
  if (!found->is_string()) {
    return invalid();
  }
  const auto& text = found->get_ref<const std::string&>();
  if (!text.starts_with(kPrefix)) {
    return invalid();
  }
  std::uint32_t id = 0;
  const char* first = text.data() + kPrefix.size();
  const char* last = text.data() + text.size();
  auto [end, error] = std::from_chars(first, last, id);
  // The id must fill the rest of the text and fit 32 bits: "larkpost-channel:42" gives 42, while
  // "larkpost-channel:", "larkpost-channel:42x" and "larkpost-channel:4294967296" are refused.
  if (first == last || error != std::errc() || end != last) {
    return invalid();
  }
  return Channel(app, call.window_label, id);
}

void Channel::send(const nlohmann::json& message) const {
  // The number is taken atomically before the window is looked up, so concurrent senders get
  // different numbers and a dropped message still uses one up.
  const std::uint64_t index = next_index_->fetch_add(1);
  if (auto window = app_.window(window_label_)) {
    window->request(request::Eval{delivery_script(callback_id_, message, index)});
  }
}

std::string Channel::delivery_script(std::uint32_t callback_id, const nlohmann::json& message,
                                     std::uint64_t index) {
  // Pairs that start with a string make this an object, not an array. The first message "hi"
  // becomes {"index":0,"message":"hi"}.
  const nlohmann::json data = {{"message", message}, {"index", index}};
  return "window.__LARKPOST_BRIDGE__.runCallback(" + std::to_string(callback_id) + ", " +
         script_literal(data) + ")";
}

}  // namespace larkpost::shell
