// Runs the tables of URL cases: the Web Platform Tests' URL parsing suite and our own cases, both
// in its format (strings are comments; each object has "input", "base" or null, and either
// "failure": true or the expected fields).

#include <fstream>
#include <iostream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/url/url.h"
#include "support/vendored_data.h"
#include "url_fields.h"

namespace larkpost::url {
namespace {

nlohmann::json load_table(const std::string& path) {
  std::ifstream file(path);
  if (!file) {
    ADD_FAILURE() << "cannot open " << path;
    return nlohmann::json::array();
  }
  return nlohmann::json::parse(file);
}

// How many cases of a table were run, by whether they have a base.
struct TableCount {
  int with_base = 0;
  int without_base = 0;
};

// Parses every case of `table` and compares each expected field that the case records.
TableCount run_table(const nlohmann::json& table) {
  TableCount count;
  for (const nlohmann::json& entry : table) {
    if (!entry.is_object()) {
      continue;
    }
    const std::string input = entry.at("input").get<std::string>();
    SCOPED_TRACE("input: " + nlohmann::json(input).dump());

    std::expected<Url, std::string> base = std::unexpected("no base");
    const bool has_base = entry.contains("base") && !entry.at("base").is_null();
    ++(has_base ? count.with_base : count.without_base);
    if (has_base) {
      const std::string base_text = entry.at("base").get<std::string>();
      SCOPED_TRACE("base: " + nlohmann::json(base_text).dump());
      base = parse(base_text);
      if (!base) {
        ADD_FAILURE() << "base does not parse: " << base.error();
        continue;
      }
    }
    const std::expected<Url, std::string> url = parse(input, has_base ? &*base : nullptr);

    if (entry.value("failure", false)) {
      EXPECT_FALSE(url.has_value()) << "parsed as " << url->href();
      continue;
    }
    if (!url) {
      ADD_FAILURE() << url.error();
      continue;
    }
    for (const auto& [name, actual] : testing::url_fields(*url)) {
      if (entry.contains(name)) {
        EXPECT_EQ(actual, entry.at(name).get<std::string>()) << "field " << name;
      }
    }
  }
  return count;
}

// Every case of upstream's file passes with our IDNA tables of Unicode 16.0; none is skipped.
TEST(UrlTable, WebPlatformTestsSuite) {
  const std::expected<std::string, std::string> data =
      larkpost::testing::read_vendored_file(LARKPOST_TESTDATA_DIR "/url/urltestdata.json");
  ASSERT_TRUE(data) << data.error();
  const TableCount count = run_table(nlohmann::json::parse(*data));
  std::cout << "urltestdata.json: " << count.with_base << " cases with a base, "
            << count.without_base << " without\n";
  EXPECT_EQ(count.with_base, 336);
  EXPECT_EQ(count.without_base, 555);
}

TEST(UrlTable, ProjectCases) {
  const TableCount count = run_table(load_table(LARKPOST_SOURCE_DIR "/tests/data/url/extra.json"));
  EXPECT_GT(count.with_base + count.without_base, 0);
}

}  // namespace
}  // namespace larkpost::url
