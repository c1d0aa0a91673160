#include "core/runtime/app_handle.h"

namespace larkpost::runtime {

std::optional<WindowHandle> AppHandle::window(std::string_view label) const {
  if (!runtime_->has_window(label)) {
    return std::nullopt;
  }
  return WindowHandle(runtime_, std::string(label));
}

}  // namespace larkpost::runtime
