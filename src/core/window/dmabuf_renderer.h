#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace larkpost::window {

inline constexpr const char* kDisableDmabufRendererVariable = "WEBKIT_DISABLE_DMABUF_RENDERER";

// The value WebKit's WEBKIT_DISABLE_DMABUF_RENDERER is to be given before WebKit starts: "1" when
// NVIDIA's proprietary driver is loaded (`root`/sys/module/nvidia exists), whose DMA-BUF renderer
// shows a blank window where the distribution's WebKit is not patched for it, and the variable is
// unset (`current`); nothing otherwise, so a value the user set, "0" included, stands.
[[nodiscard]] std::optional<std::string_view> dmabuf_renderer_setting(
    const std::filesystem::path& root, std::optional<std::string_view> current);

// Sets the variable as dmabuf_renderer_setting says, from the real root and environment. It
// writes the process environment, so the program calls it before any other thread starts.
void disable_dmabuf_renderer_for_nvidia();

}  // namespace larkpost::window
