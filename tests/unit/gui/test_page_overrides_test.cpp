#include "gui/test_page_overrides.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace larkpost::gui {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::vector<std::uint8_t> splash_source() {
  std::ifstream in(LARKPOST_SOURCE_DIR "/web-shell/index.html", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string completed(const char* hold_ms) {
  const auto page = complete_test_page(splash_source(), "http://127.0.0.1:40001", hold_ms);
  return {page.begin(), page.end()};
}

// A page that no longer says its hold the way the override expects would leave every test
// waiting out the full hold, and nothing else would show it.
TEST(TestPageOverrides, FillInTheRunsOriginAndShortenTheHoldOnlyForANumber) {
  const struct {
    const char* hold_ms;
    const char* hold;
  } cases[] = {
      {"0", "const HOLD_MS = 0;"},
      {"250", "const HOLD_MS = 250;"},
      {nullptr, "const HOLD_MS = 1800;"},
      {"", "const HOLD_MS = 1800;"},
      {"1; alert(1)", "const HOLD_MS = 1800;"},
      {"-5", "const HOLD_MS = 1800;"},
  };
  for (const auto& c : cases) {
    const std::string page = completed(c.hold_ms);
    EXPECT_THAT(page, HasSubstr(c.hold)) << (c.hold_ms ? c.hold_ms : "(unset)");
    EXPECT_THAT(page, HasSubstr(R"(const ORIGIN = "http://127.0.0.1:40001";)"));
    EXPECT_THAT(page, Not(HasSubstr("@LARKPOST_SERVICE_ORIGIN@")));
  }
}

}  // namespace
}  // namespace larkpost::gui
