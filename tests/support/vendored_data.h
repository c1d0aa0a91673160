#pragma once

#include <glib.h>

#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

// Conformance data copied from upstream (the Web Platform Tests, Unicode) is kept byte for byte as
// upstream ships it: a test that reads such a file first checks it against the SHA-256 that the
// README.md beside it names, on a line "SHA-256 of `<file name>`: <64 hexadecimal digits>".

namespace larkpost::testing {

// The bytes of `file` once their SHA-256 is the one its README names; an error that says what
// differs otherwise.
inline std::expected<std::string, std::string> read_vendored_file(
    const std::filesystem::path& file) {
  const auto read_all = [](const std::filesystem::path& path) -> std::optional<std::string> {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
      return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(stream), {});
  };
  const std::optional<std::string> bytes = read_all(file);
  if (!bytes) {
    return std::unexpected("cannot read " + file.string());
  }
  const std::filesystem::path readme_path = file.parent_path() / "README.md";
  const std::optional<std::string> readme = read_all(readme_path);
  const std::string label = "SHA-256 of `" + file.filename().string() + "`: ";
  const std::size_t at = readme ? readme->find(label) : std::string::npos;
  constexpr std::size_t kHexDigits = 64;
  if (at == std::string::npos || readme->size() < at + label.size() + kHexDigits) {
    return std::unexpected(readme_path.string() + " names no SHA-256 of " +
                           file.filename().string());
  }
  const std::string expected = readme->substr(at + label.size(), kHexDigits);
  const std::unique_ptr<gchar, decltype(&g_free)> actual(
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes->data()),
                                  bytes->size()),
      g_free);
  if (expected != actual.get()) {
    return std::unexpected(file.string() + " is not the upstream file: its SHA-256 is " +
                           actual.get() + ", the README names " + expected +
                           ". Upstream data is never edited; cases of our own go in files of "
                           "our own.");
  }
  return *bytes;
}

}  // namespace larkpost::testing
