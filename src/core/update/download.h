#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <vector>

#include "core/update/available_update.h"
#include "core/update/update_error.h"

namespace larkpost::update {

// Called once per received chunk, before the chunk is kept: its length, and the total the
// response announced in "Content-Length" (nothing when absent or unreadable; never enforced).
using ProgressCallback =
    std::function<void(std::size_t chunk_length, std::optional<std::uint64_t> total)>;
// Called once after the last chunk, before verification.
using FinishCallback = std::function<void()>;

// Downloads the update's package into one buffer and verifies its signature with the update key,
// blocking until done. Fails with the client's message for transport and read failures, with
// "`Download request failed with status: {code} {reason}`" for a status outside 200-299 (no
// callback is called then), and with the verification error. A failed download keeps nothing.
[[nodiscard]] std::expected<std::vector<std::byte>, UpdateError> download(
    const AvailableUpdate& update, const ProgressCallback& on_progress,
    const FinishCallback& on_finish);

}  // namespace larkpost::update
