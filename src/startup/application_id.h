#pragma once

namespace larkpost::startup {

// The application identifier of the configuration record. The process that starts derives the
// single-instance name from it before the record itself is built.
inline constexpr const char* kApplicationIdentifier = "com.brisklane.larkpost";

}  // namespace larkpost::startup
