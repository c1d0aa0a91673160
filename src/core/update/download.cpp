#include "core/update/download.h"

#include <sys/mman.h>

#include <cstdint>
#include <exception>
#include <new>

#include "core/update/content_length.h"
#include "core/update/http_status.h"
#include "core/update/minisign.h"
#include "core/update/request_headers.h"

namespace larkpost::update {

namespace {

std::unexpected<UpdateError> fail(std::string message) {
  return std::unexpected(UpdateError{std::move(message)});
}

// Asks the kernel to back the buffer with huge pages where it allows that: a 256 MiB package then
// costs 128 page faults instead of 65536, which is most of the cost of holding it in memory.
void advise_huge_pages(const std::vector<std::byte>& buffer) {
  constexpr std::uintptr_t kPage = 4096;
  const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
  const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t last = (begin + buffer.capacity()) & ~(kPage - 1);
  if (last > first) {
    // Only advice: a kernel without transparent huge pages refuses it and nothing changes.
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
}

// Reserves room for the announced total, at most the size limit, so the buffer grows once. The
// total comes from the server and is not trusted: a reservation that finds no room is skipped
// and the buffer then grows geometrically as bytes arrive.
void reserve_announced(std::vector<std::byte>& package, std::uint64_t total) {
  try {
    package.reserve(static_cast<std::size_t>(total));
  } catch (const std::bad_alloc&) {
    return;
  }
  advise_huge_pages(package);
}

std::expected<std::vector<std::byte>, UpdateError> receive_and_verify(
    const AvailableUpdate& update, const ProgressCallback& on_progress,
    const FinishCallback& on_finish, std::uint64_t max_size) {
  const HeaderList headers =
      with_default_header(update.request.headers, "Accept", "application/octet-stream");
  auto client = HttpClient::create(update.request.client);
  if (!client) {
    return fail(std::move(client.error()));
  }

  std::vector<std::byte> package;
  int status = 0;
  std::optional<std::uint64_t> total;
  auto received = client->get(
      update.download_url, headers, {max_size, "update package"},
      [&](const ResponseHead& head) {
        status = head.status;
        if (status < 200 || status >= 300) {
          return Flow::stop;
        }
        if (const auto length = head.header("Content-Length")) {
          total = parse_content_length(*length);
        }
        // The client refuses a larger announcement once this returns.
        if (total && *total <= max_size) {
          reserve_announced(package, *total);
        }
        return Flow::proceed;
      },
      [&](std::span<const std::byte> chunk) {
        on_progress(chunk.size(), total);
        package.insert(package.end(), chunk.begin(), chunk.end());
      });
  if (!received) {
    return fail(std::move(received.error().message));
  }
  if (status < 200 || status >= 300) {
    return fail("`Download request failed with status: " + status_text(status) + "`");
  }
  on_finish();

  if (auto verified = verify(package, update.signature, update.pubkey); !verified) {
    return std::unexpected(std::move(verified.error()));
  }
  return package;
}

}  // namespace

std::expected<std::vector<std::byte>, UpdateError> download(const AvailableUpdate& update,
                                                            const ProgressCallback& on_progress,
                                                            const FinishCallback& on_finish,
                                                            std::uint64_t max_size) {
  // A package of up to the limit is held whole; failing to find room for it fails the download,
  // as any other exception does, rather than the task.
  try {
    return receive_and_verify(update, on_progress, on_finish, max_size);
  } catch (const std::bad_alloc&) {
    return fail("Out of memory");
  } catch (const std::exception& error) {
    return fail(error.what());
  }
}

}  // namespace larkpost::update
