// The basic URL parser: https://url.spec.whatwg.org/#concept-basic-url-parser
//
// NOTE: this parser has no state override and no encoding argument. Url values are never
// modified after parsing, so the setters that pass a state override do not exist, and queries are
// always UTF-8. The hostname state, reached only through a state override, is left out.
//
// The input is walked byte by byte rather than code point by code point. Every decision of the
// state machine is about ASCII code points, and every code point above U+007E is in every
// percent-encode set, so encoding each byte of a UTF-8 sequence gives the same result as
// UTF-8 percent-encoding the code point.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/support/utf8.h"
#include "core/url/code_points.h"
#include "core/url/host.h"
#include "core/url/percent_encoding.h"
#include "core/url/special_scheme.h"
#include "core/url/url.h"

namespace larkpost::url {

namespace {

// The code points that the authority, host and path states act on; in special URLs "\\" acts as
// "/". The states copy the code points between them in runs.
constexpr ByteSet kAuthorityDelimiters = ByteSet::of("@/?#");
constexpr ByteSet kSpecialAuthorityDelimiters = kAuthorityDelimiters.with("\\");
constexpr ByteSet kHostDelimiters = ByteSet::of(":[]/?#");
constexpr ByteSet kSpecialHostDelimiters = kHostDelimiters.with("\\");
constexpr ByteSet kPathDelimiters = ByteSet::of("/?#");
constexpr ByteSet kSpecialPathDelimiters = kPathDelimiters.with("\\");
// The bytes where the path state stops copying: a delimiter, or a byte it percent-encodes.
constexpr ByteSet kPathStops = kPathDelimiters.with_all(kPathPercentEncodeSet);
constexpr ByteSet kSpecialPathStops = kSpecialPathDelimiters.with_all(kPathPercentEncodeSet);
// https://url.spec.whatwg.org/#scheme-state: the code points that the scheme state appends.
constexpr ByteSet kSchemeCodePoints =
    ByteSet::range('a', 'z').with_range('A', 'Z').with_range('0', '9').with("+-.");

// https://url.spec.whatwg.org/#windows-drive-letter
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

// https://url.spec.whatwg.org/#normalized-windows-drive-letter
bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}

// https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
bool starts_with_windows_drive_letter(std::string_view s) {
  // 1. Its length is greater than or equal to 2.
  // 2. Its first two code points are a Windows drive letter.
  // 3. Its length is 2, or its third code point is U+002F (/), U+005C (\), U+003F (?), or
  //    U+0023 (#).
  return s.size() >= 2 && is_windows_drive_letter(s.substr(0, 2)) &&
         (s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#');
}

// https://url.spec.whatwg.org/#single-dot-path-segment
bool is_single_dot_path_segment(std::string_view s) {
  return s == "." || ascii_case_insensitive_equal(s, "%2e");
}

// https://url.spec.whatwg.org/#double-dot-path-segment
bool is_double_dot_path_segment(std::string_view s) {
  return s == ".." || ascii_case_insensitive_equal(s, ".%2e") ||
         ascii_case_insensitive_equal(s, "%2e.") || ascii_case_insensitive_equal(s, "%2e%2e");
}

// The leading and trailing C0 controls and spaces of `input` removed.
std::string_view strip_c0_control_or_space(std::string_view input) {
  while (!input.empty() && is_c0_control_or_space(input.front())) {
    input.remove_prefix(1);
  }
  while (!input.empty() && is_c0_control_or_space(input.back())) {
    input.remove_suffix(1);
  }
  return input;
}

// True when every byte of `input` lies in 0x0E to 0x7F: ASCII without tab, newline or carriage
// return, so neither step 2 of parsing nor the UTF-8 check has anything to do. Nearly every URL is
// like that, so it is tested eight bytes at a time.
bool is_ascii_without_controls_below_cr(std::string_view input) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = kOnes * 0x80;
  std::size_t i = 0;
  for (; i + 8 <= input.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, input.data() + i, 8);
    // The high bit marks a byte above 0x7F; the second term marks a byte below 0x0E.
    if (((word | ((word - kOnes * 0x0E) & ~word)) & kHighBits) != 0) {
      return false;
    }
  }
  for (; i < input.size(); ++i) {
    const auto byte = static_cast<unsigned char>(input[i]);
    if (byte < 0x0E || byte > 0x7F) {
      return false;
    }
  }
  return true;
}

}  // namespace

class BasicUrlParser {
 public:
  BasicUrlParser(std::string_view input, const Url* base) : input_(input), base_(base) {}

  std::expected<Url, std::string> run();

 private:
  enum class State {
    kSchemeStart,
    kScheme,
    kNoScheme,
    kSpecialRelativeOrAuthority,
    kPathOrAuthority,
    kRelative,
    kRelativeSlash,
    kSpecialAuthoritySlashes,
    kSpecialAuthorityIgnoreSlashes,
    kAuthority,
    kHost,
    kPort,
    kFile,
    kFileSlash,
    kFileHost,
    kPathStart,
    kPath,
    kOpaquePath,
    kQuery,
    kFragment,
  };
  using Outcome = std::expected<void, std::string>;
  static constexpr int kEof = -1;

  Outcome run_state();
  Outcome scheme_start_state();
  Outcome scheme_state();
  Outcome no_scheme_state();
  Outcome special_relative_or_authority_state();
  Outcome path_or_authority_state();
  Outcome relative_state();
  Outcome relative_slash_state();
  Outcome special_authority_slashes_state();
  Outcome special_authority_ignore_slashes_state();
  Outcome authority_state();
  Outcome host_state();
  Outcome port_state();
  Outcome file_state();
  Outcome file_slash_state();
  Outcome file_host_state();
  Outcome path_start_state();
  Outcome path_state();
  Outcome opaque_path_state();
  Outcome query_state();
  Outcome fragment_state();

  // https://url.spec.whatwg.org/#shorten-a-urls-path
  void shorten_path();
  void set_scheme(std::string scheme) {
    url_.scheme_ = std::move(scheme);
    url_is_special_ = is_special_scheme(url_.scheme_);
  }
  // The path state builds each segment at the end of url's path: "/" goes in when the segment
  // opens, and the segment counts once the state has decided to keep it.
  void open_path_segment() {
    url_.path_.push_back('/');
    open_segment_start_ = url_.path_.size();
  }
  std::string_view open_segment() const {
    return open_segment_start_ ? std::string_view(url_.path_).substr(*open_segment_start_)
                               : std::string_view{};
  }
  void drop_open_segment() {
    if (open_segment_start_) {
      url_.path_.resize(*open_segment_start_ - 1);
      open_segment_start_.reset();
    }
  }
  void append_path_segment(std::string_view segment) {
    url_.path_.push_back('/');
    url_.path_ += segment;
    ++url_.path_size_;
  }
  // path[0] of `url`, which has a list path; "" when that path is empty.
  static std::string_view first_path_segment(const Url& url) {
    if (url.path_size_ == 0) {
      return {};
    }
    const std::string_view path = std::string_view(url.path_).substr(1);
    return path.substr(0, path.find('/'));
  }
  void clear_path() {
    url_.path_.clear();
    url_.path_size_ = 0;
  }
  void copy_path_of_base() {
    url_.path_ = base_->path_;
    url_.path_size_ = base_->path_size_;
    url_.has_opaque_path_ = base_->has_opaque_path_;
  }
  // Appends the input from `pointer_` up to `end` to `view_buffer_`, which always ends at
  // `pointer_` when it is not empty.
  void extend_view_buffer(std::size_t end) {
    const std::size_t start = view_buffer_.empty()
                                  ? static_cast<std::size_t>(pointer_)
                                  : static_cast<std::size_t>(view_buffer_.data() - input_.data());
    view_buffer_ = input_.substr(start, end - start);
  }
  // The code points after the one `pointer_` points at.
  std::string_view remaining() const {
    const auto next = static_cast<std::size_t>(pointer_ + 1);
    return next < input_.size() ? input_.substr(next) : std::string_view{};
  }
  // The code point substring from `pointer_` to the end of the input.
  std::string_view from_pointer() const {
    return static_cast<std::size_t>(pointer_) < input_.size() ? input_.substr(pointer_)
                                                              : std::string_view{};
  }
  bool c_is(char code_point) const { return c_ == static_cast<unsigned char>(code_point); }
  // True for "/", and for "\" when the URL is special: where special URLs treat a backslash as a
  // solidus.
  bool c_is_solidus() const { return c_is('/') || (url_is_special_ && c_is('\\')); }
  bool base_scheme_is(std::string_view scheme) const {
    return base_ != nullptr && base_->scheme_ == scheme;
  }

  std::string_view input_;
  const Url* base_;
  Url url_;
  bool url_is_special_ = false;
  State state_ = State::kSchemeStart;
  std::string buffer_;
  // The buffer of the authority and host states. What they append is always the input from some
  // point up to pointer, so they keep it as a view instead of copying it.
  std::string_view view_buffer_;
  // Where the segment that the path state is building starts in url's path, while there is one.
  std::optional<std::size_t> open_segment_start_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
  std::ptrdiff_t pointer_ = 0;
  int c_ = kEof;
};

std::expected<Url, std::string> BasicUrlParser::run() {
  // Each step below is a state; states that need more input run again for the next code point.
  const auto size = static_cast<std::ptrdiff_t>(input_.size());
  for (pointer_ = 0;; ++pointer_) {
    c_ = pointer_ < size ? static_cast<unsigned char>(input_[pointer_]) : kEof;
    if (Outcome outcome = run_state(); !outcome) {
      return std::unexpected(std::move(outcome.error()));
    }
    if (pointer_ >= size) {
      return std::move(url_);
    }
  }
}

BasicUrlParser::Outcome BasicUrlParser::run_state() {
  switch (state_) {
    case State::kSchemeStart:
      return scheme_start_state();
    case State::kScheme:
      return scheme_state();
    case State::kNoScheme:
      return no_scheme_state();
    case State::kSpecialRelativeOrAuthority:
      return special_relative_or_authority_state();
    case State::kPathOrAuthority:
      return path_or_authority_state();
    case State::kRelative:
      return relative_state();
    case State::kRelativeSlash:
      return relative_slash_state();
    case State::kSpecialAuthoritySlashes:
      return special_authority_slashes_state();
    case State::kSpecialAuthorityIgnoreSlashes:
      return special_authority_ignore_slashes_state();
    case State::kAuthority:
      return authority_state();
    case State::kHost:
      return host_state();
    case State::kPort:
      return port_state();
    case State::kFile:
      return file_state();
    case State::kFileSlash:
      return file_slash_state();
    case State::kFileHost:
      return file_host_state();
    case State::kPathStart:
      return path_start_state();
    case State::kPath:
      return path_state();
    case State::kOpaquePath:
      return opaque_path_state();
    case State::kQuery:
      return query_state();
    case State::kFragment:
      return fragment_state();
  }
  return {};
}

// https://url.spec.whatwg.org/#scheme-start-state
BasicUrlParser::Outcome BasicUrlParser::scheme_start_state() {
  // 1. If c is an ASCII alpha, append c, lowercased, to buffer, and set state to scheme state.
  if (c_ != kEof && is_ascii_alpha(static_cast<char>(c_))) {
    buffer_.push_back(to_ascii_lower(static_cast<char>(c_)));
    state_ = State::kScheme;
    return {};
  }
  // 2. Otherwise, if state override is not given, set state to no scheme state and decrease
  //    pointer by 1.
  state_ = State::kNoScheme;
  --pointer_;
  return {};
}

// https://url.spec.whatwg.org/#scheme-state
BasicUrlParser::Outcome BasicUrlParser::scheme_state() {
  // 1. If c is an ASCII alphanumeric, U+002B (+), U+002D (-), or U+002E (.), append c, lowercased,
  //    to buffer.
  //    (The code points after it that this step would append, one run each, go with it.)
  if (c_ != kEof && kSchemeCodePoints.contains(static_cast<unsigned char>(c_))) {
    const std::size_t end = find_first_not_in(input_, kSchemeCodePoints, pointer_);
    for (std::size_t i = pointer_; i < end; ++i) {
      buffer_.push_back(to_ascii_lower(input_[i]));
    }
    pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
    return {};
  }
  // 2. Otherwise, if c is U+003A (:), then:
  if (c_is(':')) {
    // 2. Set url's scheme to buffer.
    set_scheme(std::move(buffer_));
    // 4. Set buffer to the empty string.
    buffer_.clear();
    if (url_.scheme_ == "file") {
      // 5. If url's scheme is "file", then: if remaining does not start with "//",
      //    special-scheme-missing-following-solidus validation error. Set state to file state.
      state_ = State::kFile;
    } else if (url_is_special_ && base_scheme_is(url_.scheme_)) {
      // 6. Otherwise, if url is special, base is non-null, and base's scheme is url's scheme:
      //    set state to special relative or authority state.
      state_ = State::kSpecialRelativeOrAuthority;
    } else if (url_is_special_) {
      // 7. Otherwise, if url is special, set state to special authority slashes state.
      state_ = State::kSpecialAuthoritySlashes;
    } else if (remaining().starts_with('/')) {
      // 8. Otherwise, if remaining starts with an U+002F (/), set state to path or authority state
      //    and increase pointer by 1.
      state_ = State::kPathOrAuthority;
      ++pointer_;
    } else {
      // 9. Otherwise, set url's path to the empty string and set state to opaque path state.
      url_.has_opaque_path_ = true;
      state_ = State::kOpaquePath;
    }
    return {};
  }
  // 3. Otherwise, if state override is not given, set buffer to the empty string, state to no
  //    scheme state, and start over (from the first code point in input).
  buffer_.clear();
  state_ = State::kNoScheme;
  pointer_ = -1;
  return {};
}

// https://url.spec.whatwg.org/#no-scheme-state
BasicUrlParser::Outcome BasicUrlParser::no_scheme_state() {
  // 1. If base is null, or base has an opaque path and c is not U+0023 (#),
  //    missing-scheme-non-relative-URL validation error, return failure.
  if (base_ == nullptr || (base_->has_opaque_path_ && !c_is('#'))) {
    return std::unexpected("invalid URL: relative URL without a base");
  }
  if (base_->has_opaque_path_) {
    // 2. Otherwise, if base has an opaque path and c is U+0023 (#), set url's scheme to base's
    //    scheme, url's path to base's path, url's query to base's query, url's fragment to the
    //    empty string, and set state to fragment state.
    set_scheme(base_->scheme_);
    copy_path_of_base();
    url_.query_ = base_->query_;
    url_.fragment_ = std::string();
    state_ = State::kFragment;
  } else if (!base_scheme_is("file")) {
    // 3. Otherwise, if base's scheme is not "file", set state to relative state and decrease
    //    pointer by 1.
    state_ = State::kRelative;
    --pointer_;
  } else {
    // 4. Otherwise, set state to file state and decrease pointer by 1.
    state_ = State::kFile;
    --pointer_;
  }
  return {};
}

// https://url.spec.whatwg.org/#special-relative-or-authority-state
BasicUrlParser::Outcome BasicUrlParser::special_relative_or_authority_state() {
  // 1. If c is U+002F (/) and remaining starts with U+002F (/), then set state to special
  //    authority ignore slashes state and increase pointer by 1.
  if (c_is('/') && remaining().starts_with('/')) {
    state_ = State::kSpecialAuthorityIgnoreSlashes;
    ++pointer_;
    return {};
  }
  // 2. Otherwise, special-scheme-missing-following-solidus validation error, set state to
  //    relative state and decrease pointer by 1.
  state_ = State::kRelative;
  --pointer_;
  return {};
}

// https://url.spec.whatwg.org/#path-or-authority-state
BasicUrlParser::Outcome BasicUrlParser::path_or_authority_state() {
  // 1. If c is U+002F (/), then set state to authority state.
  if (c_is('/')) {
    state_ = State::kAuthority;
    return {};
  }
  // 2. Otherwise, set state to path state, and decrease pointer by 1.
  state_ = State::kPath;
  --pointer_;
  return {};
}

// https://url.spec.whatwg.org/#relative-state
BasicUrlParser::Outcome BasicUrlParser::relative_state() {
  // 1. Assert: base's scheme is not "file".
  // 2. Set url's scheme to base's scheme.
  set_scheme(base_->scheme_);
  // 3. If c is U+002F (/), then set state to relative slash state.
  // 4. Otherwise, if url is special and c is U+005C (\), invalid-reverse-solidus validation
  //    error, set state to relative slash state.
  if (c_is_solidus()) {
    state_ = State::kRelativeSlash;
    return {};
  }
  // 5. Otherwise:
  // 1. Set url's username to base's username, url's password to base's password, url's host to
  //    base's host, url's port to base's port, url's path to a clone of base's path, and url's
  //    query to base's query.
  url_.username_ = base_->username_;
  url_.password_ = base_->password_;
  url_.host_ = base_->host_;
  url_.port_ = base_->port_;
  copy_path_of_base();
  url_.query_ = base_->query_;
  if (c_is('?')) {
    // 2. If c is U+003F (?), then set url's query to the empty string, and state to query state.
    url_.query_ = std::string();
    state_ = State::kQuery;
  } else if (c_is('#')) {
    // 3. Otherwise, if c is U+0023 (#), set url's fragment to the empty string and state to
    //    fragment state.
    url_.fragment_ = std::string();
    state_ = State::kFragment;
  } else if (c_ != kEof) {
    // 4. Otherwise, if c is not the EOF code point: set url's query to null, shorten url's path,
    //    set state to path state and decrease pointer by 1.
    url_.query_.reset();
    shorten_path();
    state_ = State::kPath;
    --pointer_;
  }
  return {};
}

// https://url.spec.whatwg.org/#relative-slash-state
BasicUrlParser::Outcome BasicUrlParser::relative_slash_state() {
  if (url_is_special_ && (c_is('/') || c_is('\\'))) {
    // 1. If url is special and c is U+002F (/) or U+005C (\), then: if c is U+005C (\),
    //    invalid-reverse-solidus validation error. Set state to special authority ignore slashes
    //    state.
    state_ = State::kSpecialAuthorityIgnoreSlashes;
  } else if (c_is('/')) {
    // 2. Otherwise, if c is U+002F (/), then set state to authority state.
    state_ = State::kAuthority;
  } else {
    // 3. Otherwise, set url's username to base's username, url's password to base's password,
    //    url's host to base's host, url's port to base's port, state to path state, and then,
    //    decrease pointer by 1.
    url_.username_ = base_->username_;
    url_.password_ = base_->password_;
    url_.host_ = base_->host_;
    url_.port_ = base_->port_;
    state_ = State::kPath;
    --pointer_;
  }
  return {};
}

// https://url.spec.whatwg.org/#special-authority-slashes-state
BasicUrlParser::Outcome BasicUrlParser::special_authority_slashes_state() {
  // 1. If c is U+002F (/) and remaining starts with U+002F (/), then set state to special
  //    authority ignore slashes state and increase pointer by 1.
  if (c_is('/') && remaining().starts_with('/')) {
    state_ = State::kSpecialAuthorityIgnoreSlashes;
    ++pointer_;
    return {};
  }
  // 2. Otherwise, special-scheme-missing-following-solidus validation error, set state to special
  //    authority ignore slashes state and decrease pointer by 1.
  state_ = State::kSpecialAuthorityIgnoreSlashes;
  --pointer_;
  return {};
}

// https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
BasicUrlParser::Outcome BasicUrlParser::special_authority_ignore_slashes_state() {
  // 1. If c is neither U+002F (/) nor U+005C (\), then set state to authority state and decrease
  //    pointer by 1.
  // 2. Otherwise, special-scheme-missing-following-solidus validation error.
  if (!c_is('/') && !c_is('\\')) {
    state_ = State::kAuthority;
    --pointer_;
  }
  return {};
}

// https://url.spec.whatwg.org/#authority-state
BasicUrlParser::Outcome BasicUrlParser::authority_state() {
  // 1. If c is U+0040 (@), then:
  if (c_is('@')) {
    // 1. Invalid-credentials validation error.
    // 2. If atSignSeen is true, then prepend "%40" to buffer.
    //    (The three code points of "%40" are neither ":" nor in the userinfo percent-encode set, so
    //    they go unchanged to where the next code point goes.)
    if (at_sign_seen_) {
      (password_token_seen_ ? url_.password_ : url_.username_) += "%40";
    }
    // 3. Set atSignSeen to true.
    at_sign_seen_ = true;
    // 4. For each codePoint in buffer:
    for (char code_point : view_buffer_) {
      // 1. If codePoint is U+003A (:) and passwordTokenSeen is false, then set passwordTokenSeen
      //    to true and continue.
      if (code_point == ':' && !password_token_seen_) {
        password_token_seen_ = true;
        continue;
      }
      // 2. Let encodedCodePoints be the result of running UTF-8 percent-encode codePoint using
      //    the userinfo percent-encode set.
      // 3. If passwordTokenSeen is true, then append encodedCodePoints to url's password.
      // 4. Otherwise, append encodedCodePoints to url's username.
      percent_encode_byte(static_cast<unsigned char>(code_point), kUserinfoPercentEncodeSet,
                          password_token_seen_ ? url_.password_ : url_.username_);
    }
    // 5. Set buffer to the empty string.
    view_buffer_ = {};
    return {};
  }
  // 2. Otherwise, if one of the following is true: c is the EOF code point, U+002F (/), U+003F
  //    (?), or U+0023 (#); url is special and c is U+005C (\); then:
  if (c_ == kEof || c_is_solidus() || c_is('?') || c_is('#')) {
    // 1. If atSignSeen is true and buffer is the empty string, host-missing validation error,
    //    return failure.
    if (at_sign_seen_ && view_buffer_.empty()) {
      return std::unexpected("invalid URL: credentials without a host");
    }
    // 2. Decrease pointer by buffer's code point length + 1, set buffer to the empty string, and
    //    set state to host state.
    pointer_ -= static_cast<std::ptrdiff_t>(view_buffer_.size()) + 1;
    view_buffer_ = {};
    state_ = State::kHost;
    return {};
  }
  // 3. Otherwise, append c to buffer. (With it go the code points up to the next one that this
  //    state acts on, which it would append one by one.)
  const std::size_t end = find_first_in(
      input_, url_is_special_ ? kSpecialAuthorityDelimiters : kAuthorityDelimiters, pointer_);
  extend_view_buffer(end);
  pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
  return {};
}

// https://url.spec.whatwg.org/#host-state
BasicUrlParser::Outcome BasicUrlParser::host_state() {
  // 2. Otherwise, if c is U+003A (:) and insideBrackets is false, then:
  if (c_is(':') && !inside_brackets_) {
    // 1. If buffer is the empty string, host-missing validation error, return failure.
    if (view_buffer_.empty()) {
      return std::unexpected("invalid URL: empty host");
    }
    // 3. Let host be the result of host parsing buffer with url is not special.
    // 4. If host is failure, then return failure.
    std::expected<Host, std::string> host = host_parse(view_buffer_, !url_is_special_);
    if (!host) {
      return std::unexpected(std::move(host.error()));
    }
    // 5. Set url's host to host, buffer to the empty string, and state to port state.
    url_.host_ = std::move(*host);
    view_buffer_ = {};
    state_ = State::kPort;
    return {};
  }
  // 3. Otherwise, if one of the following is true: c is the EOF code point, U+002F (/), U+003F
  //    (?), or U+0023 (#); url is special and c is U+005C (\); then decrease pointer by 1, and:
  if (c_ == kEof || c_is_solidus() || c_is('?') || c_is('#')) {
    --pointer_;
    // 1. If url is special and buffer is the empty string, host-missing validation error, return
    //    failure.
    if (url_is_special_ && view_buffer_.empty()) {
      return std::unexpected("invalid URL: empty host");
    }
    // 3. Let host be the result of host parsing buffer with url is not special.
    // 4. If host is failure, then return failure.
    std::expected<Host, std::string> host = host_parse(view_buffer_, !url_is_special_);
    if (!host) {
      return std::unexpected(std::move(host.error()));
    }
    // 5. Set url's host to host, buffer to the empty string, and state to path start state.
    url_.host_ = std::move(*host);
    view_buffer_ = {};
    state_ = State::kPathStart;
    return {};
  }
  // 4. Otherwise: if c is U+005B ([), then set insideBrackets to true; if c is U+005D (]), then
  //    set insideBrackets to false. Append c to buffer.
  if (c_is('[')) {
    inside_brackets_ = true;
  } else if (c_is(']')) {
    inside_brackets_ = false;
  }
  // The code points up to the next one that this state acts on are appended at once.
  const std::size_t end = find_first_in(
      input_, url_is_special_ ? kSpecialHostDelimiters : kHostDelimiters, pointer_ + 1);
  extend_view_buffer(end);
  pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
  return {};
}

// https://url.spec.whatwg.org/#port-state
BasicUrlParser::Outcome BasicUrlParser::port_state() {
  // 1. If c is an ASCII digit, append c to buffer.
  if (c_ != kEof && is_ascii_digit(static_cast<char>(c_))) {
    buffer_.push_back(static_cast<char>(c_));
    return {};
  }
  // 2. Otherwise, if one of the following is true: c is the EOF code point, U+002F (/), U+003F
  //    (?), or U+0023 (#); url is special and c is U+005C (\); then:
  if (c_ == kEof || c_is_solidus() || c_is('?') || c_is('#')) {
    // 1. If buffer is not the empty string:
    if (!buffer_.empty()) {
      // 1. Let port be the mathematical integer value that is represented by buffer in radix-10
      //    notation.
      // 2. If port is greater than 2^16 − 1, port-out-of-range validation error, return failure.
      std::uint32_t port = 0;
      for (char digit : buffer_) {
        port = port * 10 + static_cast<std::uint32_t>(digit - '0');
        if (port > 65535) {
          return std::unexpected("invalid URL: port number out of range");
        }
      }
      // 3. Set url's port to null, if port is url's scheme's default port; otherwise to port.
      if (default_port(url_.scheme_) == port) {
        url_.port_.reset();
      } else {
        url_.port_ = static_cast<std::uint16_t>(port);
      }
      // 4. Set buffer to the empty string.
      buffer_.clear();
    }
    // 3. Set state to path start state and decrease pointer by 1.
    state_ = State::kPathStart;
    --pointer_;
    return {};
  }
  // 3. Otherwise, port-invalid validation error, return failure.
  return std::unexpected("invalid URL: invalid port number");
}

// https://url.spec.whatwg.org/#file-state
BasicUrlParser::Outcome BasicUrlParser::file_state() {
  // 1. Set url's scheme to "file".
  set_scheme("file");
  // 2. Set url's host to the empty string.
  url_.host_ = Host(std::string());
  // 3. If c is U+002F (/) or U+005C (\), then: if c is U+005C (\), invalid-reverse-solidus
  //    validation error. Set state to file slash state.
  if (c_is('/') || c_is('\\')) {
    state_ = State::kFileSlash;
    return {};
  }
  // 4. Otherwise, if base is non-null and base's scheme is "file":
  if (base_scheme_is("file")) {
    // 1. Set url's host to base's host, url's path to a clone of base's path, and url's query to
    //    base's query.
    url_.host_ = base_->host_;
    copy_path_of_base();
    url_.query_ = base_->query_;
    if (c_is('?')) {
      // 2. If c is U+003F (?), then set url's query to the empty string and state to query state.
      url_.query_ = std::string();
      state_ = State::kQuery;
    } else if (c_is('#')) {
      // 3. Otherwise, if c is U+0023 (#), set url's fragment to the empty string and state to
      //    fragment state.
      url_.fragment_ = std::string();
      state_ = State::kFragment;
    } else if (c_ != kEof) {
      // 4. Otherwise, if c is not the EOF code point:
      // 1. Set url's query to null.
      url_.query_.reset();
      // 2. If the code point substring from pointer to the end of input does not start with a
      //    Windows drive letter, then shorten url's path.
      // 3. Otherwise: file-invalid-Windows-drive-letter validation error; set url's path to « ».
      if (!starts_with_windows_drive_letter(from_pointer())) {
        shorten_path();
      } else {
        clear_path();
      }
      // 4. Set state to path state and decrease pointer by 1.
      state_ = State::kPath;
      --pointer_;
    }
    return {};
  }
  // 5. Otherwise, set state to path state, and decrease pointer by 1.
  state_ = State::kPath;
  --pointer_;
  return {};
}

// https://url.spec.whatwg.org/#file-slash-state
BasicUrlParser::Outcome BasicUrlParser::file_slash_state() {
  // 1. If c is U+002F (/) or U+005C (\), then: if c is U+005C (\), invalid-reverse-solidus
  //    validation error. Set state to file host state.
  if (c_is('/') || c_is('\\')) {
    state_ = State::kFileHost;
    return {};
  }
  // 2. Otherwise:
  // 1. If base is non-null and base's scheme is "file", then:
  if (base_scheme_is("file")) {
    // 1. Set url's host to base's host.
    url_.host_ = base_->host_;
    // 2. If the code point substring from pointer to the end of input does not start with a
    //    Windows drive letter and base's path[0] is a normalized Windows drive letter, then
    //    append base's path[0] to url's path.
    const std::string_view base_first_segment = first_path_segment(*base_);
    if (!starts_with_windows_drive_letter(from_pointer()) && base_->path_size_ > 0 &&
        is_normalized_windows_drive_letter(base_first_segment)) {
      append_path_segment(base_first_segment);
    }
  }
  // 2. Set state to path state, and decrease pointer by 1.
  state_ = State::kPath;
  --pointer_;
  return {};
}

// https://url.spec.whatwg.org/#file-host-state
BasicUrlParser::Outcome BasicUrlParser::file_host_state() {
  // 1. If c is the EOF code point, U+002F (/), U+005C (\), U+003F (?), or U+0023 (#), then
  //    decrease pointer by 1 and then:
  if (c_ == kEof || c_is('/') || c_is('\\') || c_is('?') || c_is('#')) {
    --pointer_;
    if (is_windows_drive_letter(buffer_)) {
      // 1. If state override is not given and buffer is a Windows drive letter,
      //    file-invalid-Windows-drive-letter-host validation error, set state to path state.
      //    (buffer is not reset here and instead used in the path state: it becomes the path
      //    state's open segment.)
      open_path_segment();
      url_.path_ += buffer_;
      buffer_.clear();
      state_ = State::kPath;
    } else if (buffer_.empty()) {
      // 2. Otherwise, if buffer is the empty string, then: set url's host to the empty string and
      //    state to path start state.
      url_.host_ = Host(std::string());
      state_ = State::kPathStart;
    } else {
      // 3. Otherwise, run these steps:
      // 1. Let host be the result of host parsing buffer with url is not special.
      // 2. If host is failure, then return failure.
      std::expected<Host, std::string> host = host_parse(buffer_, !url_is_special_);
      if (!host) {
        return std::unexpected(std::move(host.error()));
      }
      // 3. If host is "localhost", then set host to the empty string.
      if (auto* domain = std::get_if<std::string>(&*host); domain && *domain == "localhost") {
        domain->clear();
      }
      // 4. Set url's host to host.
      url_.host_ = std::move(*host);
      // 6. Set buffer to the empty string and state to path start state.
      buffer_.clear();
      state_ = State::kPathStart;
    }
    return {};
  }
  // 2. Otherwise, append c to buffer.
  buffer_.push_back(static_cast<char>(c_));
  return {};
}

// https://url.spec.whatwg.org/#path-start-state
BasicUrlParser::Outcome BasicUrlParser::path_start_state() {
  if (url_is_special_) {
    // 1. If url is special, then: if c is U+005C (\), invalid-reverse-solidus validation error.
    //    Set state to path state. If c is neither U+002F (/) nor U+005C (\), then decrease
    //    pointer by 1.
    state_ = State::kPath;
    if (!c_is('/') && !c_is('\\')) {
      --pointer_;
    }
  } else if (c_is('?')) {
    // 2. Otherwise, if state override is not given and c is U+003F (?), set url's query to the
    //    empty string and state to query state.
    url_.query_ = std::string();
    state_ = State::kQuery;
  } else if (c_is('#')) {
    // 3. Otherwise, if state override is not given and c is U+0023 (#), set url's fragment to the
    //    empty string and state to fragment state.
    url_.fragment_ = std::string();
    state_ = State::kFragment;
  } else if (c_ != kEof) {
    // 4. Otherwise, if c is not the EOF code point: set state to path state. If c is not U+002F
    //    (/), then decrease pointer by 1.
    state_ = State::kPath;
    if (!c_is('/')) {
      --pointer_;
    }
  }
  return {};
}

// https://url.spec.whatwg.org/#path-state
BasicUrlParser::Outcome BasicUrlParser::path_state() {
  // 1. If one of the following is true: c is the EOF code point or U+002F (/); url is special and
  //    c is U+005C (\); state override is not given and c is U+003F (?) or U+0023 (#); then:
  if (c_ == kEof || c_is_solidus() || c_is('?') || c_is('#')) {
    // 1. If url is special and c is U+005C (\), invalid-reverse-solidus validation error.
    // (buffer is the open segment at the end of url's path, which step 4 keeps and steps 2 and 3
    // take out again.)
    const std::string_view buffer = open_segment();
    if (is_double_dot_path_segment(buffer)) {
      // 2. If buffer is a double-dot URL path segment, then: shorten url's path. If neither c is
      //    U+002F (/), nor url is special and c is U+005C (\), append the empty string to url's
      //    path.
      drop_open_segment();
      shorten_path();
      if (!c_is_solidus()) {
        append_path_segment("");
      }
    } else if (is_single_dot_path_segment(buffer)) {
      // 3. Otherwise, if buffer is a single-dot URL path segment and if neither c is U+002F (/),
      //    nor url is special and c is U+005C (\), append the empty string to url's path.
      drop_open_segment();
      if (!c_is_solidus()) {
        append_path_segment("");
      }
    } else {
      // 4. Otherwise, if buffer is not a single-dot URL path segment, then:
      // 1. If url's scheme is "file", url's path is empty, and buffer is a Windows drive letter,
      //    then replace the second code point in buffer with U+003A (:).
      if (url_.scheme_ == "file" && url_.path_size_ == 0 && is_windows_drive_letter(buffer)) {
        url_.path_[*open_segment_start_ + 1] = ':';
      }
      // 2. Append buffer to url's path.
      if (!open_segment_start_) {
        open_path_segment();
      }
      ++url_.path_size_;
    }
    // 5. Set buffer to the empty string.
    open_segment_start_.reset();
    if (c_is('?')) {
      // 6. If c is U+003F (?), then set url's query to the empty string and state to query state.
      url_.query_ = std::string();
      state_ = State::kQuery;
    } else if (c_is('#')) {
      // 7. If c is U+0023 (#), then set url's fragment to the empty string and state to fragment
      //    state.
      url_.fragment_ = std::string();
      state_ = State::kFragment;
    }
    return {};
  }
  // 2. Otherwise: (validation errors for code points that are not URL code points, and for a "%"
  //    not followed by two hex digits, are not reported)
  // 3. UTF-8 percent-encode c using the path percent-encode set and append the result to buffer.
  // This state would run again for each following code point up to the one that ends the
  // segment; they are encoded here in one go instead, straight into the open segment.
  const ByteSet& delimiters = url_is_special_ ? kSpecialPathDelimiters : kPathDelimiters;
  const ByteSet& stops = url_is_special_ ? kSpecialPathStops : kPathStops;
  auto next = static_cast<std::size_t>(pointer_);
  if (url_.path_.empty()) {
    // The path ends where the query or the fragment starts. Room for that much saves growing the
    // path segment by segment.
    const std::size_t path_end = std::min(input_.find('?', next), input_.find('#', next));
    url_.path_.reserve(std::min(path_end, input_.size()) - next + 1);
  }
  if (!open_segment_start_) {
    open_path_segment();
  }
  while (true) {
    const std::size_t stop = find_first_in(input_, stops, next);
    url_.path_.append(input_.substr(next, stop - next));
    if (stop == input_.size() || delimiters.contains(static_cast<unsigned char>(input_[stop]))) {
      pointer_ = static_cast<std::ptrdiff_t>(stop) - 1;
      return {};
    }
    percent_encode_byte(static_cast<unsigned char>(input_[stop]), kPathPercentEncodeSet,
                        url_.path_);
    next = stop + 1;
  }
}

// https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
BasicUrlParser::Outcome BasicUrlParser::opaque_path_state() {
  std::string& opaque_path = url_.path_;
  if (c_is('?')) {
    // 1. If c is U+003F (?), then set url's query to the empty string and state to query state.
    url_.query_ = std::string();
    state_ = State::kQuery;
  } else if (c_is('#')) {
    // 2. Otherwise, if c is U+0023 (#), then set url's fragment to the empty string and state to
    //    fragment state.
    url_.fragment_ = std::string();
    state_ = State::kFragment;
  } else if (c_is(' ')) {
    // 3. Otherwise, if c is U+0020 SPACE: if remaining starts with U+003F (?) or U+0023 (#), then
    //    append "%20" to url's path; otherwise, append U+0020 SPACE to url's path.
    const std::string_view rest = remaining();
    opaque_path += rest.starts_with('?') || rest.starts_with('#') ? "%20" : " ";
  } else if (c_ != kEof) {
    // 4. Otherwise, if c is not the EOF code point: UTF-8 percent-encode c using the C0 control
    //    percent-encode set and append the result to url's path.
    percent_encode_byte(static_cast<unsigned char>(c_), kC0ControlPercentEncodeSet, opaque_path);
  }
  return {};
}

// https://url.spec.whatwg.org/#query-state
BasicUrlParser::Outcome BasicUrlParser::query_state() {
  // The query's encoding is always UTF-8, so each code point is percent-encoded as it comes
  // instead of collecting the query in buffer first; the result is the same.
  if (c_is('#')) {
    // 2.4. If c is U+0023 (#), then set url's fragment to the empty string and state to fragment
    //      state.
    url_.fragment_ = std::string();
    state_ = State::kFragment;
  } else if (c_ != kEof) {
    // 2.1. Let queryPercentEncodeSet be the special-query percent-encode set if url is special;
    //      otherwise the query percent-encode set.
    // 2.2. Percent-encode after encoding, with encoding, buffer, and queryPercentEncodeSet, and
    //      append the result to url's query. (Everything up to the next "#" is taken at once.)
    const PercentEncodeSet& query_percent_encode_set =
        url_is_special_ ? kSpecialQueryPercentEncodeSet : kQueryPercentEncodeSet;
    std::size_t end = input_.find('#', static_cast<std::size_t>(pointer_));
    end = end == std::string_view::npos ? input_.size() : end;
    url_.query_->reserve(url_.query_->size() + end - static_cast<std::size_t>(pointer_));
    percent_encode_append(input_.substr(pointer_, end - pointer_), query_percent_encode_set,
                          *url_.query_);
    pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
  }
  return {};
}

// https://url.spec.whatwg.org/#fragment-state
BasicUrlParser::Outcome BasicUrlParser::fragment_state() {
  // 1. If c is not the EOF code point: UTF-8 percent-encode c using the fragment percent-encode
  //    set and append the result to url's fragment.
  //    (The rest of the input is the fragment, so it is taken at once.)
  if (c_ != kEof) {
    url_.fragment_->reserve(input_.size() - static_cast<std::size_t>(pointer_));
    percent_encode_append(input_.substr(pointer_), kFragmentPercentEncodeSet, *url_.fragment_);
    pointer_ = static_cast<std::ptrdiff_t>(input_.size()) - 1;
  }
  return {};
}

void BasicUrlParser::shorten_path() {
  // 1. Assert: url does not have an opaque path.
  // 2. Let path be url's path.
  // 3. If url's scheme is "file", path's size is 1, and path[0] is a normalized Windows drive
  //    letter, then return.
  if (url_.scheme_ == "file" && url_.path_size_ == 1 &&
      is_normalized_windows_drive_letter(first_path_segment(url_))) {
    return;
  }
  // 4. Remove path's last item, if any.
  if (url_.path_size_ > 0) {
    url_.path_.resize(url_.path_.rfind('/'));
    --url_.path_size_;
  }
}

std::expected<Url, std::string> parse(std::string_view input, const Url* base) {
  // 1. Remove any leading and trailing C0 control or space from input.
  input = strip_c0_control_or_space(input);
  if (is_ascii_without_controls_below_cr(input)) {
    return BasicUrlParser(input, base).run();
  }
  // 2. Remove all ASCII tab or newline from input.
  bool has_tab_or_newline = false;
  bool is_ascii = true;
  for (char c : input) {
    has_tab_or_newline |= is_ascii_tab_or_newline(c);
    is_ascii &= static_cast<unsigned char>(c) < 0x80;
  }
  std::string cleaned;
  if (has_tab_or_newline) {
    cleaned.reserve(input.size());
    for (char c : input) {
      if (!is_ascii_tab_or_newline(c)) {
        cleaned.push_back(c);
      }
    }
    input = cleaned;
  }
  // NOTE: the input is a scalar value string; ill-formed UTF-8 is read as U+FFFD, as a browser
  // reads an unpaired surrogate.
  if (!is_ascii && !support::is_well_formed_utf8(input)) {
    cleaned = support::to_well_formed_utf8(input);
    input = cleaned;
  }
  return BasicUrlParser(input, base).run();
}

}  // namespace larkpost::url
