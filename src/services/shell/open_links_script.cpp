/*
 * Presents the embedded script's bytes as text through a view of their address and size, without
 * copying.
 */
#include "services/shell/open_links_script.h"

#include "embed/larkpost_open_links_script.h"

namespace larkpost::services::shell {

std::string_view open_links_page_script() {
  return {reinterpret_cast<const char*>(larkpost_open_links_script),
          larkpost_open_links_script_size};
}

}  // namespace larkpost::services::shell
