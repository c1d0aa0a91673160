/*
 * Checks that overwriting a few bytes in a built executable changes the package kind it reports.
 * The test runs the untouched probe first, then writes patched copies into a temporary directory
 * and compares what each one prints.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "support/temp_dir.h"

namespace larkpost::update {
namespace {

using larkpost::testing::TempDir;

constexpr std::string_view kPrefix = "__LARKPOST_PACKAGE_KIND_";

std::string run(const std::filesystem::path& program) {
  std::FILE* out = popen(program.c_str(), "r");
  std::string text;
  // EOF lies outside the range of byte values, so the result must stay an int until it has been
  // compared.
  for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out))
    text += static_cast<char>(c);
  // Waits for the program to end as well as closing the pipe.
  pclose(out);
  return text;
}

// Copies the probe with every marker's letters overwritten, as the packaging step does.
std::filesystem::path patched_probe(const TempDir& dir, std::string_view letters,
                                    std::size_t* markers) {
  // Each call starts from the unpatched probe, so earlier patches don't carry over.
  std::string image = larkpost::testing::read_file(PACKAGE_KIND_PROBE);
  *markers = 0;
  for (std::size_t at = image.find(kPrefix); at != std::string::npos;
       at = image.find(kPrefix, at + 1)) {
    // Letters as long as the ones they replace keep the image size and all file offsets unchanged,
    // which the executable's format depends on.
    image.replace(at + kPrefix.size(), letters.size(), letters);
    ++*markers;
  }
  return dir.write("probe-" + std::string(letters), image, true);
}

TEST(PackageKindMarker, PatchingTheFinishedExecutableChangesTheKind) {
  EXPECT_EQ(run(PACKAGE_KIND_PROBE), "deb\n");
  TempDir dir;
  std::size_t markers = 0;
  EXPECT_EQ(run(patched_probe(dir, "RPM", &markers)), "rpm\n");
  EXPECT_EQ(markers, 1u);  // the prefix occurs once, in the marker itself
  EXPECT_EQ(run(patched_probe(dir, "APP", &markers)), "appimage\n");
  EXPECT_EQ(run(patched_probe(dir, "XYZ", &markers)), "unknown\n");
}

}  // namespace
}  // namespace larkpost::update
