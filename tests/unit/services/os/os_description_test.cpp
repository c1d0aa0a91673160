#include "services/os/os_description.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace larkpost::services::os {
namespace {

// Runs `script` in Node with a bare `window` and returns what it put there, as JSON text.
std::string window_object_after(const std::string& script) {
  larkpost::testing::TempDir dir;
  std::filesystem::path file = dir.write("os.js", script);
  const std::string command = std::string(LARKPOST_NODE) + R"( -e '
    const window = {};
    require("vm").runInNewContext(require("fs").readFileSync(process.argv[1], "utf8"), { window });
    const d = Object.getOwnPropertyDescriptor(window, "__LARKPOST_OS__");
    process.stdout.write(JSON.stringify({ value: d.value, writable: d.writable,
      configurable: d.configurable, frozen: Object.isFrozen(d.value) }));' )" +
                              file.string();
  std::string output;
  FILE* node = popen(command.c_str(), "r");
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, node)) {
    output.append(buffer, n);
  }
  pclose(node);
  return output;
}

TEST(OsPageScript, DeliversEveryValueIntactAndReadOnly) {
  if (std::string(LARKPOST_NODE).empty()) {
    GTEST_SKIP() << "node is not installed";
  }
  const std::string version = "2\xE2\x80\xA8\xE2\x80\xA9\"</script>\\`${x}` */ \xF0\x9F\x98\x80";
  nlohmann::json window =
      nlohmann::json::parse(window_object_after(os_page_script(describe_os(version))));

  EXPECT_EQ(window["value"], (nlohmann::json{{"eol", "\n"},
                                             {"os_type", "linux"},
                                             {"platform", "linux"},
                                             {"family", "unix"},
                                             {"version", version},
                                             {"arch", "x86_64"},
                                             {"exe_extension", ""}}));
  EXPECT_EQ(window["writable"], false);
  EXPECT_EQ(window["configurable"], false);
  EXPECT_EQ(window["frozen"], true);
}

TEST(OsPageScript, ReplacesBytesThatAreNotUtf8) {
  EXPECT_NE(os_page_script(describe_os("1\xFF")).find(R"("version":"1\ufffd")"), std::string::npos);
}

}  // namespace
}  // namespace larkpost::services::os
