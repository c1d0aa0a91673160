#include "core/update/install/release_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "signed_release.h"

namespace larkpost::update::install {
namespace {

using testing::build_deb;
using testing::bytes_of;
using testing::kDebFile;
using testing::published_comment;
using testing::rpm_header;
using testing::signed_claim;
using update::testing::MinisignKey;

constexpr const char* kRunning = "0.1.0";

// Every way a signed package can be offered as what it is not, against the one that installs.
TEST(CheckRelease, OnlyTheOfferedReleaseOfThisProgramNewerThanTheRunningOneIsAccepted) {
  const MinisignKey key;
  const MinisignKey other_key;
  const std::string deb = build_deb("larkpost-desktop", "0.2.0");
  const std::string rpm = rpm_header("larkpost-desktop", "0.2.0");
  const std::string appimage =
      "\x7F"
      "ELF an AppImage";
  struct Case {
    const char* name;
    PackageKind kind;
    std::string package;
    ReleaseClaim claim;
    std::string message;  // empty: accepted
  };
  const std::vector<Case> cases{
      {"the genuine deb", PackageKind::deb, deb, signed_claim(key, deb, "0.2.0", kDebFile), ""},
      {"the genuine rpm", PackageKind::rpm, rpm,
       signed_claim(key, rpm, "0.2.0", "larkpost-desktop-0.2.0-1.x86_64.rpm"), ""},
      {"a comment of another form is not read", PackageKind::deb, deb,
       signed_claim(key, deb, "0.2.0", kDebFile, "timestamp:1767225600\tfile:package.deb"), ""},
      {"an AppImage named by its comment", PackageKind::appimage, appimage,
       signed_claim(key, appimage, "0.2.0", "Larkpost.AppImage"), ""},
      {"the running version offered again", PackageKind::deb, deb,
       signed_claim(key, deb, kRunning, kDebFile),
       "version 0.1.0 is not newer than the running version 0.1.0"},
      {"an older version offered", PackageKind::deb, deb, signed_claim(key, deb, "0.0.9", kDebFile),
       "version 0.0.9 is not newer than the running version 0.1.0"},
      {"signed with another key", PackageKind::deb, deb,
       signed_claim(other_key, deb, "0.2.0", kDebFile),
       "The signature was created with a different key than the one provided"},
      {"an old release's signature offered as a newer release", PackageKind::deb, deb,
       ReleaseClaim{"99.0.0", kDebFile,
                    signed_claim(key, deb, "0.0.9", kDebFile, published_comment("0.0.9", kDebFile))
                        .signature},
       "the signature is for version 0.0.9 but the update offers version 99.0.0"},
      {"a signature for another file", PackageKind::deb, deb,
       ReleaseClaim{
           "0.2.0", kDebFile,
           signed_claim(key, deb, "0.2.0", "larkpost-desktop-0.2.0-1.x86_64.rpm").signature},
       "the signature is for larkpost-desktop-0.2.0-1.x86_64.rpm but the update's package is " +
           kDebFile},
      {"an AppImage's comment naming another version", PackageKind::appimage, appimage,
       ReleaseClaim{"0.3.0", "Larkpost.AppImage",
                    signed_claim(key, appimage, "0.2.0", "Larkpost.AppImage").signature},
       "the signature is for version 0.2.0 but the update offers version 0.3.0"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto checked =
        check_release(test.kind, test.claim, kRunning, bytes_of(test.package), key.pubkey());
    if (test.message.empty()) {
      EXPECT_TRUE(checked.has_value()) << checked.error();
    } else {
      ASSERT_FALSE(checked.has_value());
      EXPECT_EQ(checked.error(), test.message);
    }
  }
}

// A signed package whose own metadata names another program or version, or cannot be read.
TEST(CheckRelease, PackagesOwnMetadataMustNameThisProgramAndTheOfferedVersion) {
  const MinisignKey key;
  const std::string rpm = rpm_header("larkpost-desktop", "0.2.0");
  struct Case {
    const char* name;
    PackageKind kind;
    std::string package;
    std::string message;
  };
  const std::vector<Case> cases{
      {"a deb of another version", PackageKind::deb, build_deb("larkpost-desktop", "0.1.5"),
       "the package is version 0.1.5 but the update offers version 0.2.0"},
      {"a deb of another program", PackageKind::deb, build_deb("other-program", "0.2.0"),
       "the package is other-program rather than larkpost-desktop"},
      {"an rpm of another version", PackageKind::rpm, rpm_header("larkpost-desktop", "0.2.1"),
       "the package is version 0.2.1 but the update offers version 0.2.0"},
      {"an rpm of another program", PackageKind::rpm, rpm_header("other-program", "0.2.0"),
       "the package is other-program rather than larkpost-desktop"},
      {"a deb without control data", PackageKind::deb,
       "!<arch>\ndebian-binary   0           0     0     100644  4         `\n2.0\n",
       "the package has no control data"},
      {"an rpm cut inside its header", PackageKind::rpm, rpm.substr(0, rpm.size() - 20),
       "the package's RPM header cannot be read"},
      {"an rpm whose header claims more than the file holds", PackageKind::rpm,
       rpm.substr(0, 112) + std::string("\x8E\xAD\xE8\x01\0\0\0\0\x7F\xFF\xFF\xFF\0\0\0\0", 16),
       "the package's RPM header cannot be read"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto claim = signed_claim(key, test.package, "0.2.0", kDebFile);
    const auto checked =
        check_release(test.kind, claim, kRunning, bytes_of(test.package), key.pubkey());
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error(), test.message);
  }
}

TEST(PackageFileName, IsTheLastPathSegmentDecoded) {
  EXPECT_EQ(package_file_name("https://h/desktop/packages/larkpost-desktop_0.2.0_amd64.deb"),
            "larkpost-desktop_0.2.0_amd64.deb");
  EXPECT_EQ(package_file_name("https://h/p/a%20b.deb?x=1#f"), "a b.deb");
  EXPECT_EQ(package_file_name("https://h/p/x%2"), "x%2");
  EXPECT_EQ(package_file_name("https://h"), "");
}

}  // namespace
}  // namespace larkpost::update::install
