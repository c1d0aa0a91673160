#include "core/sandbox/sandbox_decision.h"

#include <string_view>

namespace larkpost::sandbox {

namespace {

constexpr std::string_view kOff = "web content runs without a sandbox: ";
constexpr std::size_t kReasonLimit = 200;

// bubblewrap's first complaint, without its "bwrap: " prefix, cut to one short line.
std::string first_complaint(std::string_view errors) {
  std::string_view line = errors.substr(0, errors.find('\n'));
  if (line.starts_with("bwrap: ")) {
    line.remove_prefix(7);
  }
  std::string text(line.substr(0, kReasonLimit));
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      c = ' ';
    }
  }
  return text;
}

std::string how_it_ended(const ProbeOutcome& probe) {
  return probe.exited ? "exit status " + std::to_string(probe.status)
                      : "signal " + std::to_string(probe.status);
}

}  // namespace

SandboxChoice choose_sandbox(const std::optional<ProbeOutcome>& probe, bool dbus_proxy_installed) {
  if (!probe) {
    return {false, std::string(kOff) + "bubblewrap (" + kBubblewrapPath + ") is not installed"};
  }
  if (!dbus_proxy_installed) {
    return {false, std::string(kOff) + "xdg-dbus-proxy (" + kDbusProxyPath + ") is not installed"};
  }
  if (probe->exited && probe->status == 0) {
    return {true, ""};
  }
  std::string reason = first_complaint(probe->output);
  if (reason.empty()) {
    reason = how_it_ended(*probe);
  }
  return {false, std::string(kOff) + "bubblewrap cannot set it up here (" + reason + ")"};
}

}  // namespace larkpost::sandbox
