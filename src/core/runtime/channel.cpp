#include "core/runtime/channel.h"

#include <charconv>

#include "core/runtime/channel_store.h"
#include "core/runtime/script_literal.h"

namespace larkpost::runtime {

namespace {

// The page's channel delivery, which keeps each callback's messages in order while a held one
// is being fetched.
constexpr std::string_view kDelivery =
    "window.__LARKPOST_BRIDGE__[Symbol.for(\"larkpost.channels\")]";

// The argument is inserted as script source, so it must already be a literal: "message", 7, 0 and
// "{}" end in ".message(7, 0, {})".
std::string call_script(std::string_view function, std::uint32_t callback_id, std::uint64_t index,
                        const std::string& argument) {
  return std::string(kDelivery) + "." + std::string(function) + "(" + std::to_string(callback_id) +
         ", " + std::to_string(index) + ", " + argument + ")";
}

}  // namespace

Channel::Channel(AppHandle app, std::string window_label, std::uint32_t callback_id)
    : app_(std::move(app)),
      window_label_(std::move(window_label)),
      callback_id_(callback_id),
      sequence_(std::make_shared<Sequence>()) {}

std::expected<Channel, std::string> Channel::from_arg(const AppHandle& app, const CommandCall& call,
                                                      std::string_view key) {
  const auto* payload = std::get_if<nlohmann::json>(&call.payload);
  const auto missing = [&] {
    return std::unexpected("command " + call.command + " missing required key " + std::string(key));
  };
  if (payload == nullptr || !payload->is_object()) {
    return missing();
  }
  const auto found = payload->find(key);
  if (found == payload->end() || found->is_null()) {
    return missing();
  }
  // Pages pass a channel as "larkpost-channel:<callback id>".
  constexpr std::string_view kPrefix = "larkpost-channel:";
  // Dereferences the found entry, so it may be called only once the lookup has succeeded.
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
  // The whole remainder must be a number: "7" passes, while an empty id, "7x" and 4294967296,
  // which overflows 32 bits, are refused.
  if (first == last || error != std::errc() || end != last) {
    return invalid();
  }
  return Channel(app, call.window_label, id);
}

void Channel::send(const nlohmann::json& message) const {
  // Held until the script is posted, so that concurrent senders post in index order.
  std::lock_guard lock(sequence_->mutex);
  const std::uint64_t index = sequence_->next_index++;
  auto window = app_.window(window_label_);
  if (!window) {
    return;
  }
  std::string literal = script_literal(message);
  // The limit applies to the encoded literal, not to the message before encoding.
  if (literal.size() <= kInlineLimit) {
    window->request(request::Eval{call_script("message", callback_id_, index, literal)});
    return;
  }
  auto store = app_.state<ChannelStore>();
  if (!store) {
    return;
  }
  const std::string held = store->hold(window_label_, Answer::success(message), literal.size());
  // The id goes through script_literal too, as it becomes a string in the script.
  window->request(request::Eval{call_script("held", callback_id_, index, script_literal(held))});
}

}  // namespace larkpost::runtime
