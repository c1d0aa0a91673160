#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

#include "core/runtime/context.h"

namespace larkpost::startup {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// Runs `build` on a thread of its own with a `stack_size`-byte stack and waits for it. Fails
// when the thread cannot be started.
[[nodiscard]] std::expected<runtime::Context, std::string> build_on_thread(
    std::function<runtime::Context()> build, std::size_t stack_size = kContextThreadStack);

}  // namespace larkpost::startup
