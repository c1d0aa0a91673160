#include "core/bridge/page_input.h"

namespace larkpost::bridge {

namespace {

// The deepest nesting of arrays and objects in `text`, or more than `limit` as soon as it goes
// past it. Exact for JSON; for text that is not, it counts the brackets outside strings, which
// the parser reaches no deeper than.
bool nested_within(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit)
        return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

}  // namespace

std::string too_large_error(std::string_view what) {
  return std::string(what) + " is larger than " + std::to_string(kMaxPageInputBytes >> 20) + " MiB";
}

std::string too_deep_error(std::string_view what) {
  return std::string(what) + " is nested deeper than " + std::to_string(kMaxPageJsonDepth) +
         " levels";
}

std::expected<nlohmann::json, PageJsonFault> parse_page_json(std::string_view text) {
  if (!nested_within(text, kMaxPageJsonDepth)) {
    return std::unexpected(PageJsonFault::too_deep);
  }
  auto value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) {
    return std::unexpected(PageJsonFault::invalid);
  }
  return value;
}

}  // namespace larkpost::bridge
