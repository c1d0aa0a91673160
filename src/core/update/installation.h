#pragma once

#include <cstddef>
#include <expected>
#include <span>

#include "core/update/available_update.h"
#include "core/update/download.h"
#include "core/update/update_error.h"

namespace larkpost::update {

// Puts a verified package in place of the installed program, the way the update's package kind
// asks for (deb and rpm through the package tool, everything else as an AppImage). Blocks while
// password prompts and package tools run: call it from a task-runner thread.
[[nodiscard]] std::expected<void, UpdateError> install_update(const AvailableUpdate& update,
                                                              std::span<const std::byte> package);

// download() then install_update(); the first failure is the result.
[[nodiscard]] std::expected<void, UpdateError> download_and_install(
    const AvailableUpdate& update, const ProgressCallback& on_progress,
    const FinishCallback& on_finish);

}  // namespace larkpost::update
