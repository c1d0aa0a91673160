#pragma once

#include <string_view>

namespace larkpost::services::shell {

// The link-interception page script (open-links.js), final as it is: it takes no values from C++.
// It runs at document start in the top-level frame and needs the bridge object. The text is static
// and lives for the whole process.
[[nodiscard]] std::string_view open_links_page_script();

}  // namespace larkpost::services::shell
