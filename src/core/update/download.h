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
// callback is called then), with the client's messages for a package larger than `max_size`
// ("The update package announces {} bytes, more than 1 GiB" before anything is read, "The update
// package is larger than 1 GiB" once more has arrived), and with the verification error. A failed
// download keeps nothing. Never throws: an exception ends the download with its message ("Out of
// memory" for std::bad_alloc).
[[nodiscard]] std::expected<std::vector<std::byte>, UpdateError> download(
    const AvailableUpdate& update, const ProgressCallback& on_progress,
    const FinishCallback& on_finish, std::uint64_t max_size = kMaxPackageSize);

}  // namespace larkpost::update
