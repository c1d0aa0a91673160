#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkpost::instance {

// The prefix of a link a later launch routes into the main window, compared byte for byte.
inline constexpr std::string_view kLinkPrefix = "larkpost://";

// Where the first argument that starts exactly with "larkpost://" leads: `service_origin`, "/",
// then the argument without every leading "larkpost://" and after that every leading "/". The
// rest is appended as it is, undecoded and unchecked. Nothing when no argument qualifies;
// arguments after the first link are not looked at.
[[nodiscard]] std::optional<std::string> link_target(const std::vector<std::string>& argv,
                                                     std::string_view service_origin);

}  // namespace larkpost::instance
