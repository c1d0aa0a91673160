#include "core/libraries/appindicator_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace larkpost::libraries {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(AppIndicatorLibrary, NamesEveryLoaderErrorInOrderWhenNoneOpens) {
  const std::array<std::string_view, 4> missing = {"liblp-missing-a.so.1", "liblp-missing-b.so.1",
                                                   "liblp-missing-a.so", "liblp-missing-b.so"};
  auto library = load_appindicator(missing);
  ASSERT_FALSE(library);
  EXPECT_THAT(
      library.error(),
      StartsWith("Failed to load ayatana-appindicator3 or appindicator3 dynamic library\n"));
  std::size_t at = 0;
  for (const auto name : missing) {
    const auto found = library.error().find(std::string(name) + ":", at);
    ASSERT_NE(found, std::string::npos) << name;
    at = found;
  }
  EXPECT_EQ(std::count(library.error().begin(), library.error().end(), '\n'), 4);
}

TEST(AppIndicatorLibrary, OpensTheInstalledLibrary) {
  auto library = load_appindicator();
  ASSERT_TRUE(library) << library.error();
  EXPECT_NE(library->create, nullptr);
}

TEST(AppIndicatorLibrary, SkipsALibraryThatLacksTheSymbols) {
  const std::array<std::string_view, 2> candidates = {"libm.so.6", "liblp-missing.so"};
  auto library = load_appindicator(candidates);
  ASSERT_FALSE(library);
  EXPECT_THAT(library.error(), HasSubstr("libm.so.6: missing AppIndicator symbols"));
}

}  // namespace
}  // namespace larkpost::libraries
