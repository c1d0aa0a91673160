#pragma once

#include <string>

namespace larkpost::update {

// The status code, a space and its standard reason phrase ("404 Not Found"), or
// "<unknown status code>" in place of the phrase when the code has none ("599 <unknown status
// code>").
[[nodiscard]] std::string status_text(int status);

}  // namespace larkpost::update
