/*
 * Loads libcurl at run time and checks that failures come back as text: the loader's own message
 * when the file cannot be opened, or the name of a function it lacks.
 */
#include "core/update/curl_library.h"

#include <gtest/gtest.h>

namespace larkpost::update {
namespace {

TEST(CurlLibrary, AMissingLibraryIsReportedWithTheLoadersMessage) {
  const auto library = load_curl_library("libcurl-missing.so.4");
  ASSERT_FALSE(library);
  EXPECT_EQ(library.error(),
            "failed to load libcurl: libcurl-missing.so.4: cannot open shared object file: No such "
            "file or directory");
}

TEST(CurlLibrary, ALibraryWithoutLibcurlsFunctionsIsRefused) {
  // libc opens fine but is not libcurl.
  const auto library = load_curl_library("libc.so.6");
  ASSERT_FALSE(library);
  EXPECT_EQ(library.error(), "failed to load libcurl: libc.so.6 has no curl_global_init");
}

TEST(CurlLibrary, TheProcessWideLibraryOpens) {
  const auto library = curl_library();
  ASSERT_TRUE(library) << library.error();
  // A repeated call gives the same library as the first.
  EXPECT_EQ(curl_library().value(), *library);
}

}  // namespace
}  // namespace larkpost::update
