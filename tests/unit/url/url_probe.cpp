// url-probe: reads a JSON array of {"input": …, "base": …} objects (base may be null or absent)
// on standard input and writes a JSON array holding, for each, either {"failure": true} or the
// eleven fields of the parsed URL. A base that does not parse makes the case a failure.

#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "core/url/url.h"
#include "url_fields.h"

namespace {

nlohmann::ordered_json probe(const nlohmann::json& request) {
  using larkpost::url::Url;
  const nlohmann::ordered_json failure = {{"failure", true}};
  std::expected<Url, std::string> base = std::unexpected("no base");
  const bool has_base = request.contains("base") && !request.at("base").is_null();
  if (has_base) {
    base = larkpost::url::parse(request.at("base").get<std::string>());
    if (!base) {
      return failure;
    }
  }
  const auto url =
      larkpost::url::parse(request.at("input").get<std::string>(), has_base ? &*base : nullptr);
  if (!url) {
    return failure;
  }
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  for (auto& [name, value] : larkpost::url::testing::url_fields(*url)) {
    fields[std::string(name)] = std::move(value);
  }
  return fields;
}

}  // namespace

int main() {
  try {
    const nlohmann::json requests = nlohmann::json::parse(std::cin);
    if (!requests.is_array()) {
      std::cerr << "url-probe: standard input must hold a JSON array\n";
      return 1;
    }
    nlohmann::ordered_json results = nlohmann::ordered_json::array();
    for (const nlohmann::json& request : requests) {
      results.push_back(probe(request));
    }
    std::cout << results.dump(2) << '\n';
    return 0;
  } catch (const nlohmann::json::exception& error) {
    std::cerr << "url-probe: " << error.what() << '\n';
    return 1;
  }
}
