#include "services/os/distro_detection.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include "core/support/utf8.h"
#include "services/os/release_text.h"

namespace larkpost::services::os {

namespace {

// Matched exactly and with case, so "openEuler" and "Uos" must keep their capitals. The array
// length is written out and has to change together with the list.
constexpr std::array<std::string_view, 42> kRecognisedIds{
    "almalinux",
    "alpaquita",
    "alpine",
    "altlinux",
    "amzn",
    "aosc",
    "arch",
    "archarm",
    "artix",
    "bazzite",
    "bluefin",
    "cachyos",
    "centos",
    "debian",
    "elementary",
    "fedora",
    "instantos",
    "kali",
    "linuxmint",
    "manjaro-arm",
    "mariner",
    "neon",
    "nixos",
    "nobara",
    "ol",
    "opencloudos",
    "openEuler",
    "opensuse",
    "opensuse-leap",
    "opensuse-microos",
    "opensuse-tumbleweed",
    "pika",
    "rhel",
    "rocky",
    "sled",
    "sles",
    "sles_sap",
    "ubuntu",
    "ultramarine",
    "Uos",
    "void",
    "zorin",
};

// One candidate file: `identifies` decides whether it counts, then `version_text` extracts the
// version. The returned view may point into `content`, which must outlive it.
struct ReleaseFile {
  std::string_view path;
  bool (*identifies)(std::string_view content);
  std::optional<std::string_view> (*version_text)(std::string_view content);
};

bool always(std::string_view) {
  return true;
}

// A missing or unlisted ID fails the check, and the search moves on to the next file.
bool os_release_identifies(std::string_view content) {
  std::optional<std::string_view> id = key_value(content, "ID");
  return id && std::find(kRecognisedIds.begin(), kRecognisedIds.end(), *id) != kRecognisedIds.end();
}

// The array order is the search order. Paths have no leading slash because joining an absolute
// path to `root` would discard `root`.
const std::array<ReleaseFile, 6> kReleaseFiles{{
    {"etc/os-release", os_release_identifies,
     [](std::string_view content) { return key_value(content, "VERSION_ID"); }},
    {"etc/mariner-release", always,
     [](std::string_view content) { return version_word_after(content, "CBL-Mariner"); }},
    {"etc/centos-release", always,
     [](std::string_view content) { return version_word_after(content, "release"); }},
    {"etc/fedora-release", always,
     [](std::string_view content) { return version_word_after(content, "release"); }},
    {"etc/alpine-release", always,
     [](std::string_view content) { return std::optional(trim_whitespace(content)); }},
    {"etc/redhat-release", always,
     [](std::string_view content) { return version_word_after(content, "release"); }},
}};

// The file's content when it can be read as UTF-8 text.
std::optional<std::string> read_text_file(const std::filesystem::path& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return std::nullopt;
  }
  std::string content;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) {
      break;
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  if (!support::is_well_formed_utf8(content)) {
    return std::nullopt;
  }
  return content;
}

}  // namespace

std::optional<DistroVersion> version_from_lsb_release(std::string_view output) {
  if (!word_after(output, "Distributor ID:")) {
    return std::nullopt;
  }
  std::optional<std::string_view> release = version_word_after(output, "Release:");
  // The distributor was named, so this is a final unknown and not nullopt, which would send
  // distro_version() on to the files.
  if (!release) {
    return UnknownVersion{};
  }
  // Only this path yields the rolling form. A VERSION_ID of "rolling" goes through
  // parse_version_text() and becomes OtherVersion.
  if (*release == "rolling") {
    return RollingVersion{};
  }
  return parse_version_text(*release);
}

DistroVersion version_from_release_files(const std::filesystem::path& root) {
  for (const ReleaseFile& file : kReleaseFiles) {
    std::optional<std::string> content = read_text_file(root / file.path);
    if (!content || !file.identifies(*content)) {
      continue;
    }
    std::optional<std::string_view> text = file.version_text(*content);
    // A recognised os-release without VERSION_ID gives unknown here, and later files are not
    // tried.
    return text ? parse_version_text(*text) : UnknownVersion{};
  }
  return UnknownVersion{};
}

DistroVersion distro_version(const std::optional<std::string>& lsb_output,
                             const std::filesystem::path& root) {
  if (lsb_output) {
    if (std::optional<DistroVersion> version = version_from_lsb_release(*lsb_output)) {
      return *version;
    }
  }
  return version_from_release_files(root);
}

}  // namespace larkpost::services::os
