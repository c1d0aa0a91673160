#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/libraries/shared_library.h"

namespace larkpost::libraries {
namespace {

TEST(SharedLibrary, OpensALibraryAndTakesItsFunctions) {
  auto library = SharedLibrary::open("libc.so.6");
  ASSERT_TRUE(library) << library.error();
  decltype(&std::strlen) length = nullptr;
  std::string error;
  ASSERT_TRUE(library->take("strlen", length, error)) << error;
  EXPECT_EQ(length("larkpost"), 8u);
  EXPECT_EQ(error, "");
}

// The loader's own messages name the file or the symbol, and a failed take leaves `out` alone.
TEST(SharedLibrary, ErrorsAreTheLoadersMessages) {
  auto missing = SharedLibrary::open("liblarkpost-no-such-library.so.1");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("liblarkpost-no-such-library.so.1"), std::string::npos)
      << missing.error();

  auto library = SharedLibrary::open("libc.so.6");
  ASSERT_TRUE(library) << library.error();
  decltype(&std::strlen) kept = &std::strlen;
  std::string error;
  EXPECT_FALSE(library->take("larkpost_no_such_function", kept, error));
  EXPECT_EQ(kept, &std::strlen);
  EXPECT_NE(error.find("larkpost_no_such_function"), std::string::npos) << error;
}

}  // namespace
}  // namespace larkpost::libraries
