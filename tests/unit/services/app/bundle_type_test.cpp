#include "services/app/bundle_type.h"

#include <gtest/gtest.h>

#include "support/patched_program.h"

namespace larkpost::services::app {
namespace {

using larkpost::testing::output_of;
using larkpost::testing::TempDir;
using larkpost::testing::with_package_kind;

// The package a copy came from is known only once the packager has written its letters into the
// finished executable, so each case patches a copy of the probe and asks it.
TEST(BundleType, AnswersThePackageKindThePackagerWroteIntoTheProgram) {
  const struct {
    std::string_view letters;
    std::string_view answer;
  } cases[] = {
      {"DEB", "deb\n"}, {"RPM", "rpm\n"},  {"APP", "appimage\n"},
      {"MSI", "msi\n"}, {"NSS", "nsis\n"}, {"XYZ", "unknown\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    std::size_t markers = 0;
    EXPECT_EQ(output_of(with_package_kind(dir, BUNDLE_TYPE_PROBE, c.letters, &markers)), c.answer)
        << c.letters;
    EXPECT_EQ(markers, 1u) << c.letters;
  }
}

}  // namespace
}  // namespace larkpost::services::app
