/*
 * Fills in an endpoint URL by plain text substitution, running one pattern after another over the
 * same string. Only the version is percent-encoded; the other values go in unchanged.
 */
#include "core/update/endpoint_template.h"

#include <array>
#include <utility>

namespace larkpost::update {

namespace {

void replace_all(std::string& text, std::string_view pattern, std::string_view value) {
  std::size_t at = 0;
  while ((at = text.find(pattern, at)) != std::string::npos) {
    text.replace(at, pattern.size(), value);
    // Skipping the inserted value keeps a value that contains its own pattern from being replaced
    // endlessly.
    at += value.size();
  }
}

}  // namespace

std::string percent_encode_version(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes above 0x7F would be negative and the shift below would give a
    // bad index.
    const auto byte = static_cast<unsigned char>(c);
    // A query may read "+" as a space, so "1.0.0+2" becomes "1.0.0%2B2". "%" itself passes through
    // unchanged.
    if (byte < 0x20 || byte >= 0x7F || c == '+') {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xF];
    } else {
      encoded += c;
    }
  }
  return encoded;
}

std::string fill_endpoint_template(std::string_view endpoint, const EndpointVariables& variables) {
  const std::string version = percent_encode_version(variables.current_version);
  // The views point into version and the caller's strings, which must outlive this table. Order
  // matters: later patterns also scan text that earlier ones inserted.
  const std::array<std::pair<std::string_view, std::string_view>, 8> replacements = {{
      {"%7B%7Bcurrent_version%7D%7D", version},
      {"%7B%7Btarget%7D%7D", variables.target},
      {"%7B%7Barch%7D%7D", variables.arch},
      {"%7B%7Bbundle_type%7D%7D", variables.bundle_type},
      {"{{current_version}}", version},
      {"{{target}}", variables.target},
      {"{{arch}}", variables.arch},
      {"{{bundle_type}}", variables.bundle_type},
  }};
  std::string url(endpoint);
  for (const auto& [pattern, value] : replacements) {
    replace_all(url, pattern, value);
  }
  return url;
}

}  // namespace larkpost::update
