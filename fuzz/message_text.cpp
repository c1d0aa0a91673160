// Message-route texts: any text a page posts is read as a call or refused with a message, and
// the answer script for a call that reads (here echoing its payload, as some commands do) is
// ASCII that never closes a script element.

#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "shell/bridge/message_route.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using larkpost::fuzz::require;
  namespace bridge = larkpost::bridge;
  namespace shell = larkpost::shell;

  const auto call =
      bridge::parse_message(larkpost::fuzz::text_of(data, size), "https://mail.larkpost.app/");
  if (!call) {
    require(!call.error().empty(), "a refusal says why");
    return 0;
  }
  for (const shell::Answer& answer :
       {shell::Answer{true, call->payload}, shell::Answer::failure(call->command)}) {
    const std::string script = bridge::answer_script(*call, answer);
    for (const char c : script) {
      require(static_cast<unsigned char>(c) < 0x80, "the answer script is ASCII");
    }
    require(script.find("</") == std::string::npos, "the answer script never closes a script");
  }
  return 0;
}
