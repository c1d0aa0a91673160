#include "core/url/percent_encoding.h"

#include "core/url/code_points.h"

namespace larkpost::url {

void percent_encode_append(std::string_view input, const PercentEncodeSet& set,
                           std::string& output) {
  // Bytes outside the set are copied in runs rather than one at a time.
  for (std::size_t run_start = 0;;) {
    const std::size_t encoded = find_first_in(input, set, run_start);
    output.append(input.substr(run_start, encoded - run_start));
    if (encoded == input.size()) {
      return;
    }
    percent_encode_byte(static_cast<unsigned char>(input[encoded]), set, output);
    run_start = encoded + 1;
  }
}

std::string percent_decode(std::string_view input) {
  std::string output;
  output.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // 1. If byte is not 0x25 (%), append byte to output.
    // 2. Otherwise, if byte is 0x25 (%) and the next two bytes after byte in input are not in the
    //    ranges 0x30 (0) to 0x39 (9), 0x41 (A) to 0x46 (F), and 0x61 (a) to 0x66 (f), all
    //    inclusive, append byte to output.
    if (input[i] != '%' || i + 2 >= input.size() || !is_ascii_hex_digit(input[i + 1]) ||
        !is_ascii_hex_digit(input[i + 2])) {
      output.push_back(input[i]);
      continue;
    }
    // 3. Otherwise: append the byte whose hexadecimal value is the two bytes after it, and skip
    // them.
    output.push_back(
        static_cast<char>(hex_digit_value(input[i + 1]) * 16 + hex_digit_value(input[i + 2])));
    i += 2;
  }
  return output;
}

}  // namespace larkpost::url
