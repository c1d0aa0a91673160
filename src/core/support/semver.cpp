/*
 * Parses, writes and orders semantic versions. The parser passes one string_view, the unread rest
 * of the text, through the take_ functions; each removes what it accepted from the front, and
 * parse_version returns the first error it meets. Pre-release and build parts are kept as lists of
 * identifiers in their text form, so numbers in them can have any length. Ordering compares the
 * three numbers, then the pre-release lists, and operator<=> alone goes on to the build lists.
 */
#include "core/support/semver.h"

#include <algorithm>
#include <tuple>

namespace larkpost::support {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool is_numeric(std::string_view identifier) {
  // This is also true for an empty identifier; take_identifiers never returns one.
  return std::all_of(identifier.begin(), identifier.end(), is_digit);
}

std::string describe(std::string_view rest) {
  if (rest.empty()) {
    return "end of input";
  }
  return std::string("character '") + rest.front() + "'";
}

// Reads one of major/minor/patch from the front of `rest`.
std::expected<std::uint64_t, std::string> take_number(std::string_view& rest,
                                                      std::string_view what) {
  std::size_t length = 0;
  while (length < rest.size() && is_digit(rest[length])) {
    ++length;
  }
  if (length == 0) {
    return std::unexpected("unexpected " + describe(rest) + " while parsing " + std::string(what) +
                           " version number");
  }
  // A lone "0" is valid, while "01" is rejected.
  if (length > 1 && rest[0] == '0') {
    return std::unexpected("invalid leading zero in " + std::string(what) + " version number");
  }
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint64_t digit = static_cast<std::uint64_t>(rest[i] - '0');
    // The test comes before the multiplication because unsigned overflow would wrap silently. For
    // 18446744073709551615 the last step has value 1844674407370955161 and digit 5, which is
    // exactly the limit; a last digit of 6 lowers the limit by one and fails.
    if (value > (UINT64_MAX - digit) / 10) {
      return std::unexpected("value of " + std::string(what) + " version number exceeds 64 bits");
    }
    value = value * 10 + digit;
  }
  rest.remove_prefix(length);
  return value;
}

std::expected<void, std::string> take_dot(std::string_view& rest, std::string_view after) {
  if (rest.empty() || rest.front() != '.') {
    return std::unexpected("unexpected " + describe(rest) + " after " + std::string(after) +
                           " version number");
  }
  rest.remove_prefix(1);
  return {};
}

// Reads dot-separated identifiers up to `stop` (or the end) from the front of `rest`.
std::expected<std::vector<std::string>, std::string> take_identifiers(std::string_view& rest,
                                                                      char stop,
                                                                      std::string_view what,
                                                                      bool leading_zeros_allowed) {
  std::vector<std::string> identifiers;
  while (true) {
    std::size_t length = 0;
    while (length < rest.size() && is_identifier_char(rest[length])) {
      ++length;
    }
    const std::string_view identifier = rest.substr(0, length);
    rest.remove_prefix(length);
    // This catches a part with nothing in it ("1.0.0-"), two dots in a row ("1.0.0-a..b") and a
    // trailing dot ("1.0.0-a.").
    if (identifier.empty()) {
      return std::unexpected("empty identifier segment in " + std::string(what));
    }
    // Only purely numeric identifiers are held to this rule: "01" fails, but "0" and "01a" pass.
    if (!leading_zeros_allowed && identifier.size() > 1 && identifier[0] == '0' &&
        is_numeric(identifier)) {
      return std::unexpected("invalid leading zero in " + std::string(what) + " identifier");
    }
    identifiers.emplace_back(identifier);
    // The stop character stays in the rest, so the caller can see it and decide what follows.
    if (rest.empty() || rest.front() == stop) {
      return identifiers;
    }
    if (rest.front() != '.') {
      return std::unexpected("unexpected " + describe(rest) + " in " + std::string(what));
    }
    rest.remove_prefix(1);
  }
}

// Numeric identifiers of any length: without leading zeros, the longer number is the larger.
std::strong_ordering compare_numeric(std::string_view a, std::string_view b) {
  // For text made only of zeros the search returns npos, and min turns that into the full length.
  // "0" and "00" both become empty and compare equal.
  a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
  b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
  if (auto order = a.size() <=> b.size(); order != 0) {
    return order;
  }
  // With equal lengths, comparing digit by digit gives the numeric order.
  return a <=> b;
}

std::strong_ordering compare_pre_release_identifier(std::string_view a, std::string_view b) {
  const bool a_numeric = is_numeric(a);
  const bool b_numeric = is_numeric(b);
  if (a_numeric && b_numeric) {
    return compare_numeric(a, b);
  }
  if (a_numeric != b_numeric) {
    // A number sorts before an identifier holding a letter or hyphen, so "1.0.0-1" is less than
    // "1.0.0-alpha".
    return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  // Text is compared byte by byte, so upper-case letters come before lower-case ones.
  return a <=> b;
}

std::strong_ordering compare_build_identifier(std::string_view a, std::string_view b) {
  const bool a_numeric = is_numeric(a);
  const bool b_numeric = is_numeric(b);
  if (a_numeric && b_numeric) {
    if (auto order = compare_numeric(a, b); order != 0) {
      return order;
    }
    // Equal values: the longer text has more leading zeros.
    return a.size() <=> b.size();
  }
  if (a_numeric != b_numeric) {
    return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  return a <=> b;
}

template <typename Compare>
std::strong_ordering compare_lists(const std::vector<std::string>& a,
                                   const std::vector<std::string>& b, Compare compare) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (auto order = compare(a[i], b[i]); order != 0) {
      return order;
    }
  }
  // When one list begins with the whole of the other, the shorter is less: "alpha" comes before
  // "alpha.1".
  return a.size() <=> b.size();
}

std::string join(const std::vector<std::string>& identifiers) {
  std::string out;
  for (const auto& identifier : identifiers) {
    if (!out.empty()) {
      out += '.';
    }
    out += identifier;
  }
  return out;
}

}  // namespace

std::expected<Version, std::string> parse_version(std::string_view text) {
  if (text.empty()) {
    return std::unexpected(std::string("empty string, expected a semver version"));
  }
  std::string_view rest = text;
  Version version;
  auto major = take_number(rest, "major");
  if (!major) {
    return std::unexpected(major.error());
  }
  if (auto dot = take_dot(rest, "major"); !dot) {
    return std::unexpected(dot.error());
  }
  auto minor = take_number(rest, "minor");
  if (!minor) {
    return std::unexpected(minor.error());
  }
  if (auto dot = take_dot(rest, "minor"); !dot) {
    return std::unexpected(dot.error());
  }
  auto patch = take_number(rest, "patch");
  if (!patch) {
    return std::unexpected(patch.error());
  }
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;

  // A hyphen starts a pre-release only directly after the patch number. In "1.0.0+a-b" the rest
  // begins with "+", so the hyphen becomes part of the build identifier.
  if (!rest.empty() && rest.front() == '-') {
    rest.remove_prefix(1);
    auto pre = take_identifiers(rest, '+', "pre-release", false);
    if (!pre) {
      return std::unexpected(pre.error());
    }
    version.pre_release = std::move(*pre);
  }
  if (!rest.empty() && rest.front() == '+') {
    rest.remove_prefix(1);
    // Nothing may follow build metadata, so it is read to the end. A NUL byte inside the text ends
    // the list early and is then rejected by the check for leftovers below.
    auto build = take_identifiers(rest, '\0', "build metadata", true);
    if (!build) {
      return std::unexpected(build.error());
    }
    version.build = std::move(*build);
  }
  if (!rest.empty()) {
    return std::unexpected("unexpected " + describe(rest) + " after patch version number");
  }
  return version;
}

std::string to_string(const Version& version) {
  std::string out = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                    std::to_string(version.patch);
  if (!version.pre_release.empty()) {
    out += '-';
    out += join(version.pre_release);
  }
  if (!version.build.empty()) {
    out += '+';
    out += join(version.build);
  }
  return out;
}

std::strong_ordering compare_precedence(const Version& a, const Version& b) {
  // The tuples compare major first, then minor, then patch, so 1.10.0 is greater than 1.9.5.
  if (auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
      order != 0) {
    return order;
  }
  // A version without a pre-release is greater than one with.
  if (a.pre_release.empty() != b.pre_release.empty()) {
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  // Numeric identifiers are compared by value, which puts "alpha.2" before "alpha.10".
  return compare_lists(a.pre_release, b.pre_release, compare_pre_release_identifier);
}

std::strong_ordering operator<=>(const Version& a, const Version& b) {
  if (auto order = compare_precedence(a, b); order != 0) {
    return order;
  }
  // Versions of equal precedence are still told apart here: "1.0.0" has an empty build list and so
  // comes before "1.0.0+1".
  return compare_lists(a.build, b.build, compare_build_identifier);
}

}  // namespace larkpost::support
