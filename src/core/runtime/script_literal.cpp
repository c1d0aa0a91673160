#include "core/runtime/script_literal.h"

#include <utility>
#include <vector>

namespace larkpost::runtime {

std::string script_literal(const nlohmann::ordered_json& value) {
  std::string text = value.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
  std::string safe;
  safe.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    safe += text[i];
    // In JSON text "<" occurs only within strings, where "\/" is an escape for "/", so "</b>"
    // becomes "<\/b>" and still reads as the same value.
    if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '/') {
      safe += '\\';
    }
  }
  return safe;
}

std::string fill_script_template(std::string_view script,
                                 std::initializer_list<ScriptValue> values) {
  std::vector<std::pair<std::string_view, std::string>> literals;
  for (const ScriptValue& value : values) {
    literals.emplace_back(value.placeholder, script_literal(value.value));
  }
  std::string filled;
  std::size_t done = 0;
  for (;;) {
    // The earliest placeholder after what is done; of two at one place, the longer.
    std::size_t next = std::string_view::npos;
    const std::pair<std::string_view, std::string>* found = nullptr;
    for (const auto& literal : literals) {
      const std::size_t at = script.find(literal.first, done);
      // A placeholder that is not found gives npos, which is never below next, so found stays null
      // once none are left.
      if (at < next ||
          (at == next && found != nullptr && literal.first.size() > found->first.size())) {
        next = at;
        found = &literal;
      }
    }
    if (found == nullptr) {
      break;
    }
    filled.append(script.substr(done, next - done));
    filled += found->second;
    // The search resumes in the template after the placeholder: with A as "B" and B as 1, "f(A,
    // B)" gives "f("B", 1)".
    done = next + found->first.size();
  }
  filled.append(script.substr(done));
  return filled;
}

}  // namespace larkpost::runtime
