#pragma once

#include <nlohmann/json.hpp>

namespace larkpost::support {

// True in test builds, whose test hooks let end-to-end tests wait for what the program did
// instead of waiting out a guess of how long it takes. Callers build an event only under
// `if constexpr (kTestHooks)`, so a release build spends nothing on them.
inline constexpr bool kTestHooks = LARKPOST_TEST_HOOKS;

// Appends `event` (an object with at least "event") to the test hooks' log, from any thread. A
// release build records nothing.
void record_test_event(nlohmann::json event);

// Every event recorded so far, oldest first, as a JSON array.
[[nodiscard]] nlohmann::json recorded_test_events();

}  // namespace larkpost::support
