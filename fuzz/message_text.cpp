// Message-route texts: any text a page posts, and any envelope the relay sends it in, is read or
// refused with a message, and the answer script for a call that reads (here echoing its payload,
// as some commands do, to a document id as hostile as the command) is ASCII that never closes a
// script element.

#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "core/bridge/message_route.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using larkpost::fuzz::require;
  namespace bridge = larkpost::bridge;
  namespace runtime = larkpost::runtime;

  const auto text = larkpost::fuzz::text_of(data, size);
  if (const auto relayed = bridge::parse_relayed(text); !relayed) {
    require(!relayed.error().empty(), "a refused envelope says why");
  }
  const auto call = bridge::parse_message(text, "https://mail.larkpost.app/");
  if (!call) {
    require(!call.error().empty(), "a refusal says why");
    return 0;
  }
  for (const runtime::Answer& answer :
       {runtime::Answer::success_body(call->payload), runtime::Answer::failure(call->command)}) {
    const std::string script = bridge::answer_script(call->command, *call, answer);
    for (const char c : script) {
      require(static_cast<unsigned char>(c) < 0x80, "the answer script is ASCII");
    }
    require(script.find("</") == std::string::npos, "the answer script never closes a script");
  }
  return 0;
}
