#include "core/bridge/message_route.h"

#include <cctype>
#include <limits>

#include "core/bridge/page_input.h"
#include "core/bridge/page_names.h"
#include "core/runtime/script_literal.h"

namespace larkpost::bridge {

namespace {

// Only a JSON integer without a sign passes, so -1 and 1.0 are refused. The value is read as 64
// bits for the range test; 4294967296 is therefore rejected, where a direct 32-bit read would wrap
// it to 0.
std::expected<std::uint32_t, std::string> id_member(const nlohmann::json& message,
                                                    const char* name) {
  auto found = message.find(name);
  if (found == message.end() || !found->is_number_unsigned() ||
      found->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(std::string("message member ") + name +
                           " must be an unsigned 32-bit number");
  }
  return found->get<std::uint32_t>();
}

// Moved out: the page's text is the bulk of the envelope and is not copied again.
std::expected<std::string, std::string> text_member(nlohmann::json& message, const char* name) {
  auto found = message.find(name);
  if (found == message.end() || !found->is_string()) {
    return std::unexpected(std::string("relayed message member ") + name + " must be a string");
  }
  return std::move(found->get_ref<std::string&>());
}

// The JSON object of a page's text: at most kMaxPageInputBytes, kMaxPageJsonDepth deep.
std::expected<nlohmann::json, std::string> page_object(std::string_view text,
                                                       std::string_view what) {
  if (text.size() > kMaxPageInputBytes) {
    return std::unexpected(too_large_error(what));
  }
  auto value = parse_page_json(text);
  if (!value && value.error() == PageJsonFault::too_deep) {
    return std::unexpected(too_deep_error(what));
  }
  if (!value || !value->is_object()) {
    return std::unexpected(std::string(what) + " is not a JSON object");
  }
  return std::move(*value);
}

}  // namespace

std::expected<RelayedMessage, std::string> parse_relayed(std::string_view envelope) {
  auto message = page_object(envelope, "relayed message");
  if (!message)
    return std::unexpected(message.error());
  RelayedMessage relayed;
  for (auto [name, field] :
       {std::pair{"url", &relayed.url}, std::pair{"document", &relayed.document},
        std::pair{"text", &relayed.text}}) {
    auto value = text_member(*message, name);
    if (!value)
      return std::unexpected(value.error());
    *field = std::move(*value);
  }
  return relayed;
}

std::expected<IpcCall, std::string> parse_message(std::string_view text, std::string page_url) {
  auto parsed = page_object(text, "message");
  if (!parsed)
    return std::unexpected(parsed.error());
  nlohmann::json& message = *parsed;
  IpcCall call;
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) {
    return std::unexpected(std::string("message member cmd must be a string"));
  }
  call.command = cmd->get<std::string>();
  auto callback = id_member(message, "callback");
  if (!callback)
    return std::unexpected(callback.error());
  auto error = id_member(message, "error");
  if (!error)
    return std::unexpected(error.error());
  call.callback = *callback;
  call.error = *error;

  auto key = message.find(names::kInvokeKeyMember);
  if (key == message.end() || !key->is_string()) {
    return std::unexpected("message member " + std::string(names::kInvokeKeyMember) +
                           " must be a string");
  }
  call.invoke_key = key->get<std::string>();
  auto payload = message.find("payload");
  call.payload = payload == message.end() ? nlohmann::json(nullptr) : std::move(*payload);

  if (auto options = message.find("options"); options != message.end() && options->is_object()) {
    if (auto headers = options->find("headers");
        headers != options->end() && headers->is_object()) {
      for (const auto& [name, value] : headers->items()) {
        if (value.is_string()) {
          std::string lower_name = name;
          for (auto& c : lower_name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          call.headers[lower_name] = value.get<std::string>();
        }
      }
    }
  }
  call.origin_url = std::move(page_url);
  return call;
}

std::string answer_script(std::string_view document, const IpcCall& call,
                          const runtime::Answer& answer) {
  nlohmann::ordered_json body;
  if (const auto* json = std::get_if<nlohmann::ordered_json>(&answer.body)) {
    body = *json;
  } else {
    body = std::get<std::vector<std::uint8_t>>(answer.body);
  }
  const std::uint32_t id = answer.ok ? call.callback : call.error;
  // Ordered, as the answer is: a page reading Object.keys sees the members in the order the
  // service gave them, whichever route carried the call.
  const nlohmann::ordered_json delivery = {{"id", id}, {"data", std::move(body)}};
  const std::string text =
      delivery.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return std::string(names::kDeliverFunction) + "(" + runtime::script_literal(document) + ", " +
         runtime::script_literal(text) + ")";
}

}  // namespace larkpost::bridge
