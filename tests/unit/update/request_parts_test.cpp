/*
 * Covers the small parts an update request is put together from: length and status parsing,
 * endpoint templates, configuration, headers, package kind and certificate paths. The tests call
 * each function directly, with no server involved. Most are tables of inputs and expected results,
 * including the exact error texts. The certificate test is the one that changes process state, and
 * it puts the environment back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/update/certificate_paths.h"
#include "core/update/content_length.h"
#include "core/update/endpoint_template.h"
#include "core/update/http_client.h"
#include "core/update/http_status.h"
#include "core/update/package_kind.h"
#include "core/update/request_headers.h"
#include "core/update/update_config.h"
#include "core/url/url.h"

namespace larkpost::update {
namespace {

TEST(ContentLength, CountsOnlyPlainDecimalValues) {
  struct Case {
    std::string value;
    std::optional<std::uint64_t> total;
  };
  // The limit is the range of a 64-bit unsigned integer: 18446744073709551615 is 2^64 - 1 and
  // parses, while one more gives no value instead of wrapping to 0. A single leading plus is
  // accepted, but a second one, a minus, a space or a non-digit byte makes the whole value
  // unusable.
  const Case cases[] = {
      {"512", 512},
      {"+512", 512},
      {"0", 0},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", std::nullopt},
      {"12abc", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {"++1", std::nullopt},
      {" 12", std::nullopt},
      {"1\x80", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_content_length(c.value), c.total) << '"' << c.value << '"';
  }
}

TEST(StatusText, NamesTheReasonPhrase) {
  EXPECT_EQ(status_text(404), "404 Not Found");
  EXPECT_EQ(status_text(500), "500 Internal Server Error");
  EXPECT_EQ(status_text(418), "418 I'm a teapot");
  // A code without a known phrase still yields text, so a message can be built for whatever number
  // a server sends.
  EXPECT_EQ(status_text(599), "599 <unknown status code>");
}

TEST(EndpointTemplate, FillsPathAndQueryVariables) {
  auto endpoint = url::parse(
      "https://updates.example/u/{{target}}/{{arch}}/{{current_version}}?kind="
      "{{bundle_type}}&v={{current_version}}");
  ASSERT_TRUE(endpoint);
  // The version appears in both path and query and is escaped the same way in each: '+' becomes
  // %2B, because a bare plus in a query is often read as a space, and the two UTF-8 bytes c3 a9
  // become %C3%A9.
  const std::string filled =
      fill_endpoint_template(endpoint->href(), {"0.1.0+build\xc3\xa9", "linux", "x86_64", "deb"});
  EXPECT_EQ(
      filled,
      "https://updates.example/u/linux/x86_64/0.1.0%2Bbuild%C3%A9?kind=deb&v=0.1.0%2Bbuild%C3%A9");
  // Control bytes 01 and 7f are escaped, while '~', the space and '%' pass through unchanged. An
  // existing percent sign is therefore not escaped a second time.
  EXPECT_EQ(percent_encode_version(std::string("1\x01\x7f~ %", 6)), "1%01%7F~ %");
}

TEST(UpdateConfig, ReadsTheSectionAndRefusesPlainEndpoints) {
  // The keys "active" and "dialog" have no matching check below; their presence must not make
  // reading fail. The two endpoint strings form a JSON array, since neither is itself a key-value
  // pair.
  const nlohmann::json section = {
      {"endpoints", {"http://127.0.0.1:1/latest.json", "https://a.example/latest.json"}},
      {"pubkey", "cHVia2V5"},
      {"active", true},
      {"dialog", false},
      {"dangerous-accept-invalid-certs", true},
  };
  auto config = read_update_config(&section);
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->endpoints.size(), 2u);
  EXPECT_EQ(config->pubkey, "cHVia2V5");
  EXPECT_TRUE(config->dangerous_accept_invalid_certs);
  EXPECT_FALSE(config->dangerous_accept_invalid_hostnames);

  // Reading accepts the plain http endpoint; refusing it is a separate step that the caller has to
  // run. One insecure endpoint is enough to fail the list, even though the second uses https.
  auto secure = require_secure_endpoints(*config);
  ASSERT_FALSE(secure);
  EXPECT_EQ(secure.error(),
            "The configured updater endpoint must use a secure protocol like `https`.");
  config->dangerous_insecure_transport_protocol = true;
  EXPECT_TRUE(require_secure_endpoints(*config));
}

TEST(UpdateConfig, MalformedSections) {
  struct Case {
    nlohmann::json section;
    std::string message;
  };
  // The camel-case and hyphenated spellings name the same field, so giving both counts as a
  // duplicate even when the values agree. The quoted "yes" shows that strings are not converted to
  // booleans.
  const Case cases[] = {
      {nlohmann::json::object(), "missing field `pubkey`"},
      {{{"pubkey", 5}}, "invalid type, expected a string for `pubkey`"},
      {{{"pubkey", "k"}, {"endpoints", {"::"}}}, "invalid URL: "},
      {{{"pubkey", "k"},
        {"dangerousInsecureTransportProtocol", true},
        {"dangerous-insecure-transport-protocol", true}},
       "duplicate field `dangerousInsecureTransportProtocol`"},
      {{{"pubkey", "k"}, {"dangerousAcceptInvalidHostnames", "yes"}},
       "invalid type, expected a boolean for `dangerousAcceptInvalidHostnames`"},
  };
  for (const Case& c : cases) {
    auto config = read_update_config(&c.section);
    ASSERT_FALSE(config) << c.section.dump();
    // Compares the start only, because the URL case continues with the parser's own reason.
    EXPECT_TRUE(config.error().starts_with(c.message)) << config.error();
  }
  // A null pointer stands for an absent section and is an error, not an empty configuration.
  EXPECT_FALSE(read_update_config(nullptr));
}

TEST(RequestHeaders, PageHeadersAreCheckedAndMerged) {
  // Names match without regard to case. With replace, the later pair wins along with its spelling,
  // so "X-A: 1" gives way to "x-a: 2"; with keep, both remain.
  auto replaced =
      headers_from_pairs({{"X-A", "1"}, {"x-a", "2"}, {"Accept", "text/plain"}}, Repeats::replace);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(*replaced, (HeaderList{{"x-a", "2"}, {"Accept", "text/plain"}}));
  auto kept = headers_from_pairs({{"X-A", "1"}, {"x-a", "2"}}, Repeats::keep);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->size(), 2u);

  EXPECT_EQ(headers_from_pairs({{"Bad Name", "1"}}, Repeats::keep).error(),
            "invalid HTTP header name");
  EXPECT_EQ(headers_from_pairs({{"", "1"}}, Repeats::keep).error(), "invalid HTTP header name");
  // A line break inside a value would start a new header line on the wire, so the value is refused
  // whole.
  EXPECT_EQ(headers_from_pairs({{"X-A", "a\r\nInjected: 1"}}, Repeats::keep).error(),
            "failed to parse header value");

  // The default is added when no header of that name exists in any letter case; an existing value
  // is left alone.
  EXPECT_EQ(with_default_header({{"accept", "x/y"}}, "Accept", "application/json"),
            (HeaderList{{"accept", "x/y"}}));
  EXPECT_EQ(with_default_header({}, "Accept", "application/json"),
            (HeaderList{{"Accept", "application/json"}}));
}

TEST(PackageKind, MarkerLetters) {
  EXPECT_EQ(package_kind_from_marker("__LARKPOST_PACKAGE_KIND_DEB"), PackageKind::deb);
  EXPECT_EQ(package_kind_from_marker("__LARKPOST_PACKAGE_KIND_RPM"), PackageKind::rpm);
  EXPECT_EQ(package_kind_from_marker("__LARKPOST_PACKAGE_KIND_APP"), PackageKind::appimage);
  EXPECT_EQ(package_kind_from_marker("__LARKPOST_PACKAGE_KIND_MSI"), PackageKind::msi);
  EXPECT_EQ(package_kind_from_marker("__LARKPOST_PACKAGE_KIND_NSS"), PackageKind::nsis);
  EXPECT_EQ(package_kind_from_marker("__LARKPOST_PACKAGE_KIND_XYZ"), PackageKind::unknown);
  // The letters must match to the end: DEBX begins with a known kind but is still unknown.
  EXPECT_EQ(package_kind_from_marker("__LARKPOST_PACKAGE_KIND_DEBX"), PackageKind::unknown);
  // This test program carries an unpatched marker, which names deb.
  EXPECT_EQ(current_package_kind(), PackageKind::deb);
  EXPECT_EQ(package_kind_name(PackageKind::appimage), "appimage");
  EXPECT_EQ(package_kind_name(PackageKind::unknown), "unknown");
}

TEST(TrustedCertificates, DefaultsFillOnlyUnsetVariables) {
  const char* saved_file = std::getenv("SSL_CERT_FILE");
  const char* saved_dir = std::getenv("SSL_CERT_DIR");
  // Copied into strings because later setenv and unsetenv calls may invalidate the pointers getenv
  // returned. An empty optional records that the variable was unset, which differs from being set
  // to empty text.
  const std::optional<std::string> file =
      saved_file ? std::optional<std::string>(saved_file) : std::nullopt;
  const std::optional<std::string> dir =
      saved_dir ? std::optional<std::string>(saved_dir) : std::nullopt;
  unsetenv("SSL_CERT_FILE");
  setenv("SSL_CERT_DIR", "/somewhere/else", 1);
  ensure_trusted_certificate_paths();
  EXPECT_STREQ(std::getenv("SSL_CERT_FILE"), "/etc/ssl/certs/ca-certificates.crt");
  EXPECT_STREQ(std::getenv("SSL_CERT_DIR"), "/somewhere/else");

  // The checks above are EXPECTs, which don't leave the test, so this restore runs even after a
  // mismatch and later tests in the process see the original environment.
  for (const auto& [name, value] :
       {std::pair{"SSL_CERT_FILE", file}, std::pair{"SSL_CERT_DIR", dir}}) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
}

}  // namespace
}  // namespace larkpost::update
