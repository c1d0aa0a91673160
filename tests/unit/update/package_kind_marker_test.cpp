#include <gtest/gtest.h>

#include "support/patched_program.h"

namespace larkpost::update {
namespace {

using larkpost::testing::output_of;
using larkpost::testing::TempDir;
using larkpost::testing::with_package_kind;

TEST(PackageKindMarker, PatchingTheFinishedExecutableChangesTheKind) {
  EXPECT_EQ(output_of(PACKAGE_KIND_PROBE), "deb\n");
  TempDir dir;
  std::size_t markers = 0;
  EXPECT_EQ(output_of(with_package_kind(dir, PACKAGE_KIND_PROBE, "RPM", &markers)), "rpm\n");
  EXPECT_EQ(markers, 1u);  // the prefix occurs once, in the marker itself
  EXPECT_EQ(output_of(with_package_kind(dir, PACKAGE_KIND_PROBE, "APP")), "appimage\n");
  EXPECT_EQ(output_of(with_package_kind(dir, PACKAGE_KIND_PROBE, "XYZ")), "unknown\n");
}

}  // namespace
}  // namespace larkpost::update
