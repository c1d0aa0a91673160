#include "core/runtime/script_literal.h"

namespace larkpost::shell {

std::string script_literal(const nlohmann::ordered_json& value) {
  std::string text = value.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
  std::string safe;
  safe.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    safe += text[i];
    if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '/') {
      safe += '\\';
    }
  }
  return safe;
}

}  // namespace larkpost::shell
