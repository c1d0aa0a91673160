#include "core/window/dmabuf_renderer.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace larkpost::window {

std::optional<std::string_view> dmabuf_renderer_setting(const std::filesystem::path& root,
                                                        std::optional<std::string_view> current) {
  if (current) {
    return std::nullopt;
  }
  std::error_code unreadable;
  if (!std::filesystem::exists(root / "sys" / "module" / "nvidia", unreadable)) {
    return std::nullopt;
  }
  return "1";
}

void disable_dmabuf_renderer_for_nvidia() {
  const char* current = std::getenv(kDisableDmabufRendererVariable);
  const auto setting = dmabuf_renderer_setting(
      "/", current != nullptr ? std::optional<std::string_view>(current) : std::nullopt);
  if (setting) {
    setenv(kDisableDmabufRendererVariable, std::string(*setting).c_str(), 0);
  }
}

}  // namespace larkpost::window
