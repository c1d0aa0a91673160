#include "signed_release.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "core/support/base64.h"
#include "test_files.h"

namespace larkpost::update::install::testing {
namespace {

void append_big_endian_32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += static_cast<char>((value >> static_cast<unsigned>(shift)) & 0xFF);
  }
}

// A header structure: magic, reserved bytes, entry count, store size, entries, store.
std::string header_structure(const std::string& index, const std::string& store,
                             std::uint32_t entries) {
  std::string header("\x8E\xAD\xE8\x01\0\0\0\0", 8);
  append_big_endian_32(header, entries);
  append_big_endian_32(header, static_cast<std::uint32_t>(store.size()));
  return header + index + store;
}

}  // namespace

std::string build_deb(const std::string& name, const std::string& version) {
  TempDir work;
  work.write("root/DEBIAN/control", "Package: " + name + "\nVersion: " + version +
                                        "\nArchitecture: amd64\nMaintainer: Larkpost\n"
                                        "Description: a package made by a unit test\n");
  work.write("root/usr/share/doc/" + name + "/README", "made by a unit test\n");
  const std::string package = (work.path() / "package.deb").string();
  const std::string command = "dpkg-deb --root-owner-group --build '" +
                              (work.path() / "root").string() + "' '" + package + "' >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return read_file(package);
}

std::string rpm_header(const std::string& name, const std::string& version) {
  std::string lead("\xED\xAB\xEE\xDB\x03\x00", 6);
  lead.resize(96, '\0');
  const std::string signature = header_structure("", "", 0);  // 16 bytes: already padded
  std::string index;
  const std::string store = name + '\0' + version + '\0';
  for (const auto& [tag, offset] :
       {std::pair<std::uint32_t, std::size_t>{1000, 0}, {1001, name.size() + 1}}) {
    append_big_endian_32(index, tag);
    append_big_endian_32(index, 6);  // STRING
    append_big_endian_32(index, static_cast<std::uint32_t>(offset));
    append_big_endian_32(index, 1);
  }
  return lead + signature + header_structure(index, store, 2) + "payload";
}

ReleaseClaim signed_claim(const update::testing::MinisignKey& key, const std::string& package,
                          const std::string& version, const std::string& file_name,
                          std::string_view trusted_comment) {
  const std::string comment = trusted_comment.empty() ? published_comment(version, file_name)
                                                      : std::string(trusted_comment);
  return ReleaseClaim{version, file_name,
                      support::base64_encode(key.signature_text(
                          package, update::testing::MinisignKey::Mode::prehashed, comment))};
}

}  // namespace larkpost::update::install::testing
