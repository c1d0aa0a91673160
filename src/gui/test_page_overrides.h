#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace larkpost::gui {

// Test builds only. Their asset table keeps the origin placeholder in its pages, and each page is
// completed as it is served: the placeholder becomes `service_origin`, the origin this run of the
// program uses, and when `hold_ms` (LARKPOST_TEST_HOLD_MS) is a number of milliseconds, the splash
// page hands over after that long instead of 1800 ms, for the tests that do not test the hold.
[[nodiscard]] std::vector<std::uint8_t> complete_test_page(std::span<const std::uint8_t> page,
                                                           std::string_view service_origin,
                                                           const char* hold_ms);

}  // namespace larkpost::gui
