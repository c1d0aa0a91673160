#pragma once

#include <cstdio>
#include <cstdlib>
#include <source_location>
#include <string_view>

namespace larkpost::fuzz {

// Stops the run when a property of a reader does not hold, so that libFuzzer keeps the input as
// a crash and the replay test fails on it.
inline void require(bool holds, std::string_view property,
                    std::source_location where = std::source_location::current()) {
  if (!holds) {
    std::fprintf(stderr, "%s:%u: property does not hold: %.*s\n", where.file_name(), where.line(),
                 static_cast<int>(property.size()), property.data());
    std::abort();
  }
}

// The fuzz input as text.
inline std::string_view text_of(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace larkpost::fuzz
