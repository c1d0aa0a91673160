#include "core/update/install/package_identity.h"

#include <errno.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/support/os_error.h"
#include "core/update/install/archive_library.h"

namespace larkpost::update::install {
namespace {

constexpr std::size_t kMaximumControlMember = 16 * 1024 * 1024;
constexpr std::size_t kMaximumControlFile = 1024 * 1024;
constexpr std::string_view kNoControlData = "the package has no control data";
constexpr std::string_view kUnreadableControl = "the package's control data cannot be read: ";
constexpr std::string_view kUnreadableRpm = "the package's RPM header cannot be read";

std::unexpected<std::string> fail(std::string_view message) {
  return std::unexpected(std::string(message));
}

// The current entry's data, or std::nullopt when it holds more than `limit` bytes.
std::expected<std::optional<std::string>, std::string> read_entry(const ArchiveLibrary& a,
                                                                  archive* reader,
                                                                  std::size_t limit) {
  std::string data;
  std::array<char, 64 * 1024> chunk;
  while (true) {
    const la_ssize_t count = a.read_data(reader, chunk.data(), chunk.size());
    if (count == 0) {
      return data;
    }
    if (count < 0) {
      return std::unexpected(std::string(kUnreadableControl) + reader_error(a, reader));
    }
    if (data.size() + static_cast<std::size_t>(count) > limit) {
      return std::optional<std::string>();
    }
    data.append(chunk.data(), static_cast<std::size_t>(count));
  }
}

// The data of the first entry `wanted` accepts in `bytes`, read as an archive of the formats and
// filters `prepare` enables; std::nullopt when no entry is accepted or the one accepted is larger
// than `limit`.
template <class Prepare, class Wanted>
std::expected<std::optional<std::string>, std::string> find_entry(std::string_view bytes,
                                                                  std::size_t limit,
                                                                  Prepare prepare, Wanted wanted) {
  const auto& library = archive_library();
  if (!library) {
    return std::unexpected(std::string(kUnreadableControl) + library.error());
  }
  const ArchiveLibrary& a = *library;
  ArchiveReader reader = new_reader(a);
  if (!reader) {
    return std::unexpected(std::string(kUnreadableControl) + support::os_error_text(ENOMEM));
  }
  prepare(a, reader.get());
  if (a.read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return std::unexpected(std::string(kUnreadableControl) + reader_error(a, reader.get()));
  }
  archive_entry* entry = nullptr;
  while (true) {
    const int result = a.read_next_header(reader.get(), &entry);
    if (result == ARCHIVE_EOF) {
      return std::nullopt;
    }
    if (result == ARCHIVE_FATAL) {
      return std::unexpected(std::string(kUnreadableControl) + reader_error(a, reader.get()));
    }
    const char* path = a.entry_pathname(entry);
    if (result != ARCHIVE_RETRY && path != nullptr && a.entry_filetype(entry) == AE_IFREG &&
        wanted(std::string_view(path))) {
      return read_entry(a, reader.get(), limit);
    }
  }
}

// A deb822 field's value in one paragraph: the first line "Name: value" whose name matches
// ignoring case, its value without surrounding white space. Continuation lines (which begin with
// a space or a tab) are never taken for fields.
std::optional<std::string> control_field(std::string_view control, std::string_view name) {
  while (!control.empty()) {
    const std::size_t end = control.find('\n');
    const std::string_view line = control.substr(0, end);
    control.remove_prefix(end == std::string_view::npos ? control.size() : end + 1);
    if (line.empty()) {
      break;  // the end of the first paragraph
    }
    const std::size_t colon = line.find(':');
    if (line.front() == ' ' || line.front() == '\t' || colon != name.size()) {
      continue;
    }
    bool same = true;
    for (std::size_t i = 0; i < name.size(); ++i) {
      same = same && (line[i] | 0x20) == (name[i] | 0x20);
    }
    if (!same) {
      continue;
    }
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
      value.remove_prefix(1);
    }
    while (!value.empty() &&
           (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
      value.remove_suffix(1);
    }
    return std::string(value);
  }
  return std::nullopt;
}

std::uint32_t big_endian_32(std::span<const std::byte> bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = (value << 8U) | static_cast<std::uint32_t>(bytes[offset + i]);
  }
  return value;
}

// One header structure of an RPM file: its index entries and data store.
struct RpmHeader {
  std::span<const std::byte> index;
  std::span<const std::byte> store;
  std::size_t end = 0;  // where the header ends in the file
};

std::optional<RpmHeader> rpm_header_at(std::span<const std::byte> package, std::size_t offset) {
  constexpr std::array<std::byte, 3> kMagic{std::byte{0x8E}, std::byte{0xAD}, std::byte{0xE8}};
  constexpr std::size_t kIntroduction = 16;
  constexpr std::size_t kEntrySize = 16;
  if (offset > package.size() || package.size() - offset < kIntroduction ||
      !std::equal(kMagic.begin(), kMagic.end(), package.begin() + static_cast<long>(offset))) {
    return std::nullopt;
  }
  const std::uint64_t entries = big_endian_32(package, offset + 8);
  const std::uint64_t store_size = big_endian_32(package, offset + 12);
  const std::uint64_t index_start = offset + kIntroduction;
  const std::uint64_t store_start = index_start + entries * kEntrySize;
  const std::uint64_t end = store_start + store_size;
  if (end > package.size()) {
    return std::nullopt;
  }
  return RpmHeader{package.subspan(index_start, entries * kEntrySize),
                   package.subspan(store_start, store_size), static_cast<std::size_t>(end)};
}

// A string tag's value: type 6 (STRING), NUL-terminated inside the data store.
std::optional<std::string> rpm_string(const RpmHeader& header, std::uint32_t tag) {
  constexpr std::uint32_t kStringType = 6;
  for (std::size_t at = 0; at + 16 <= header.index.size(); at += 16) {
    if (big_endian_32(header.index, at) != tag) {
      continue;
    }
    const std::uint32_t offset = big_endian_32(header.index, at + 8);
    if (big_endian_32(header.index, at + 4) != kStringType || offset >= header.store.size()) {
      return std::nullopt;
    }
    const std::string_view rest(reinterpret_cast<const char*>(header.store.data()) + offset,
                                header.store.size() - offset);
    const std::size_t nul = rest.find('\0');
    if (nul == std::string_view::npos) {
      return std::nullopt;
    }
    return std::string(rest.substr(0, nul));
  }
  return std::nullopt;
}

}  // namespace

std::expected<PackageIdentity, std::string> deb_identity(std::span<const std::byte> package) {
  const std::string_view bytes(reinterpret_cast<const char*>(package.data()), package.size());
  const auto member = find_entry(
      bytes, kMaximumControlMember,
      [](const ArchiveLibrary& a, archive* reader) { a.support_format_ar(reader); },
      [](std::string_view path) { return path.starts_with("control.tar"); });
  if (!member) {
    return std::unexpected(member.error());
  }
  if (!*member) {
    return fail(kNoControlData);
  }
  const auto control = find_entry(
      **member, kMaximumControlFile,
      [](const ArchiveLibrary& a, archive* reader) {
        a.support_filter_all(reader);
        a.support_format_tar(reader);
      },
      [](std::string_view path) { return path == "./control" || path == "control"; });
  if (!control) {
    return std::unexpected(control.error());
  }
  if (!*control) {
    return fail(kNoControlData);
  }
  auto name = control_field(**control, "Package");
  auto version = control_field(**control, "Version");
  if (!name || !version) {
    return fail(kNoControlData);
  }
  return PackageIdentity{std::move(*name), std::move(*version)};
}

std::expected<PackageIdentity, std::string> rpm_identity(std::span<const std::byte> package) {
  constexpr std::size_t kLeadSize = 96;
  constexpr std::uint32_t kNameTag = 1000;
  constexpr std::uint32_t kVersionTag = 1001;
  const auto signature = rpm_header_at(package, kLeadSize);
  if (!signature) {
    return fail(kUnreadableRpm);
  }
  // The signature header is padded to a multiple of 8 bytes.
  const auto header = rpm_header_at(package, (signature->end + 7) / 8 * 8);
  if (!header) {
    return fail(kUnreadableRpm);
  }
  auto name = rpm_string(*header, kNameTag);
  auto version = rpm_string(*header, kVersionTag);
  if (!name || !version) {
    return fail(kUnreadableRpm);
  }
  return PackageIdentity{std::move(*name), std::move(*version)};
}

}  // namespace larkpost::update::install
