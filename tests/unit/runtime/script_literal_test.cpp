#include "core/runtime/script_literal.h"

#include <gtest/gtest.h>

#include <string>

namespace larkpost::runtime {
namespace {

TEST(ScriptLiteral, IsJsonThatCannotEndTheScriptOrItsLiteral) {
  struct Case {
    const char* name;
    nlohmann::ordered_json value;
    std::string literal;
  };
  const Case cases[] = {
      {"line and paragraph separators", "a\u2028b\u2029c", R"("a\u2028b\u2029c")"},
      {"other non-ASCII text", "é😀", R"("\u00e9\ud83d\ude00")"},
      {"the end of a script element", "</script><!--", R"("<\/script><!--")"},
      {"quotes and backslashes", "\"\\`${x}`", R"("\"\\`${x}`")"},
      {"bytes that are not UTF-8", "1\xFF", R"("1\ufffd")"},
      {"members in their order", nlohmann::ordered_json{{"z", 1}, {"a", "</"}},
       R"({"z":1,"a":"<\/"})"},
      {"a boolean", true, "true"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(script_literal(c.value), c.literal) << c.name;
  }
}

TEST(FillScriptTemplate, PutsALiteralForEveryPlaceholderAndNothingElse) {
  struct Case {
    const char* name;
    std::string script;
    std::string filled;
  };
  // The window label holds the other placeholder's name and must stay text.
  const auto fill = [](const std::string& script) {
    return fill_script_template(
        script, {{"__LABEL__", "__KEY__</"}, {"__KEY__", "k\u2028"}, {"__ON__", false}});
  };
  const Case cases[] = {
      {"no placeholder", "const a = 1;", "const a = 1;"},
      {"every occurrence", "f(__KEY__, __KEY__);", R"(f("k\u2028", "k\u2028");)"},
      {"a value holding a placeholder's name", "l = __LABEL__; k = __KEY__;",
       R"(l = "__KEY__<\/"; k = "k\u2028";)"},
      {"placeholders side by side", "__ON____KEY__", R"(false"k\u2028")"},
      {"a name that only starts like one", "__KEY_ = __KEY__", R"(__KEY_ = "k\u2028")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fill(c.script), c.filled) << c.name;
  }
}

}  // namespace
}  // namespace larkpost::runtime
