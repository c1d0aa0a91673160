#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/update/update_checker.h"
#include "minisign_tool.h"
#include "scripted_server.h"
#include "support/temp_dir.h"

namespace larkpost::update {
namespace {

using larkpost::testing::TempDir;
using nlohmann::json;
using testing::MinisignKey;
using testing::ScriptedServer;

// A local port that nothing listens on.
int closed_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The zeroed address asks for port 0, which lets the system pick a free port; getsockname then
  // reads back the number it chose. Closing the socket leaves that port without a listener.
  bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

json platform_manifest(const std::string& version, const json& platforms) {
  return {{"version", version},
          {"notes", "Notes"},
          {"pub_date", "2024-05-01T10:00:00Z"},
          {"platforms", platforms}};
}

// The default signature serves tests that don't look at it.
json entry(const std::string& url, const std::string& signature = "c2ln") {
  return {{"url", url}, {"signature", signature}};
}

// The body is sent as serialized text, so the client has to parse it as it would a real response.
json ok(const json& body) {
  return {{"status", 200}, {"body", body.dump()}};
}

class UpdateCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tls_ = new TempDir();
    server_ = new ScriptedServer(tls_->path().string());
  }
  static void TearDownTestSuite() {
    delete server_;
    delete tls_;
  }
  void SetUp() override { server_->reset(); }

  static UpdateConfig config(const std::vector<std::string>& endpoints) {
    UpdateConfig config;
    for (const auto& endpoint : endpoints) {
      // The result is used unchecked, so endpoints passed here must parse as URLs, even with
      // template variables still in them.
      config.endpoints.push_back(*url::parse(endpoint));
    }
    config.pubkey = "cHVia2V5";
    return config;
  }

  // The client trusts exactly what SSL_CERT_FILE names: by default here the throw-away CA.
  static std::expected<std::optional<AvailableUpdate>, UpdateError> check(
      const UpdateConfig& config, CheckOptions options = {}, std::string_view current = "0.1.0",
      PackageKind kind = PackageKind::deb,
      std::optional<std::string> certificates = tls_->path() / "ca.pem") {
    auto checker = UpdateChecker::create(config, current, std::move(options),
                                         {kind, std::nullopt, std::move(certificates)});
    if (!checker) {
      return std::unexpected(checker.error());
    }
    return checker->check();
  }

  static std::string error_of(const std::expected<std::optional<AvailableUpdate>, UpdateError>& r) {
    // The fixed text for success makes a comparison with an expected error fail with a readable
    // value.
    return r ? "no error" : r.error().message;
  }

  // Lists the logged requests in order as "listener target", for instance "http /valid", so one
  // comparison covers both the route taken and the absence of extra requests.
  static std::vector<std::string> targets() {
    std::vector<std::string> seen;
    for (const json& request : server_->requests()) {
      seen.push_back(request["listener"].get<std::string>() + " " +
                     request["target"].get<std::string>());
    }
    return seen;
  }

  static TempDir* tls_;
  static ScriptedServer* server_;
};

TempDir* UpdateCheck::tls_ = nullptr;
ScriptedServer* UpdateCheck::server_ = nullptr;

TEST_F(UpdateCheck, OffersANewerReleaseOverHttps) {
  // Both the package-specific key and the general one are offered, with different URLs and
  // signatures, to show that the deb entry wins and that its own signature comes with it.
  const json manifest = platform_manifest(
      "v0.2.0", {{"linux-x86_64-deb", entry("https://dl.example/a.deb", "c2lnLWRlYg==")},
                 {"linux-x86_64", entry("https://dl.example/a")}});
  server_->route("/latest.json", {ok(manifest)});
  auto outcome = check(config({server_->https_url("/latest.json")}),
                       {.headers = {{"X-Channel", "beta"}}, .timeout = std::chrono::seconds(30)});
  ASSERT_TRUE(outcome) << outcome.error().message;
  ASSERT_TRUE(*outcome);
  const AvailableUpdate& update = **outcome;
  EXPECT_EQ(update.current_version, "0.1.0");
  // The leading v of the offered version is gone, while raw_json below still equals the manifest
  // as sent.
  EXPECT_EQ(update.version, "0.2.0");
  EXPECT_EQ(update.download_url, "https://dl.example/a.deb");
  EXPECT_EQ(update.signature, "c2lnLWRlYg==");
  EXPECT_EQ(update.notes, "Notes");
  ASSERT_TRUE(update.date);
  EXPECT_EQ(update.date->year, 2024);
  EXPECT_EQ(update.raw_json, manifest);
  EXPECT_EQ(update.target, "linux");
  EXPECT_EQ(update.package_kind, PackageKind::deb);
  EXPECT_FALSE(update.installed_program.empty());
  EXPECT_EQ(update.pubkey, "cHVia2V5");
  // The download keeps the page's headers, not the check's Accept.
  EXPECT_EQ(update.request.headers, (HeaderList{{"X-Channel", "beta"}}));
  EXPECT_EQ(update.request.client.timeout, std::chrono::seconds(30));

  // The log gives headers as name and value pairs. The map is case-sensitive, so the lookups also
  // check how the names were spelled when sent.
  const json request = server_->requests().at(0);
  std::map<std::string, std::string> headers;
  for (const json& header : request["headers"])
    headers[header[0]] = header[1];
  EXPECT_EQ(headers["Accept"], "application/json");
  EXPECT_EQ(headers["X-Channel"], "beta");
  EXPECT_EQ(headers["User-Agent"], "larkpost-updater/0.1.0");
}

TEST_F(UpdateCheck, EndpointOutcomesDecideWhetherToGoOn) {
  const json valid = platform_manifest("0.2.0", {{"linux-x86_64", entry("https://dl.example/a")}});
  const std::string unreachable = "http://127.0.0.1:" + std::to_string(closed_port()) + "/latest";
  server_->route("/no-content", {{{"status", 204}}});
  server_->route("/fail", {{{"status", 500}, {"body", "oops"}}});
  server_->route("/missing", {{{"status", 404}}});
  server_->route("/valid", {ok(valid)});
  server_->route("/text", {{{"status", 200}, {"body", "<html>maintenance</html>"}}});
  server_->route("/invalid", {ok({{"version", "0.2.0"}})});

  // 204 ends the check at once: no update, and the next endpoint is never asked.
  auto none = check(config({server_->http_url("/no-content"), server_->http_url("/valid")}));
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  EXPECT_EQ(targets(), (std::vector<std::string>{"http /no-content"}));

  auto second = check(config({server_->http_url("/fail"), server_->http_url("/valid")}));
  ASSERT_TRUE(second && *second);
  EXPECT_EQ((*second)->version, "0.2.0");

  auto after_unreachable = check(config({unreachable, server_->http_url("/valid")}));
  EXPECT_TRUE(after_unreachable && *after_unreachable) << error_of(after_unreachable);

  EXPECT_TRUE(error_of(check(config({server_->http_url("/fail"), unreachable})))
                  .starts_with("Could not connect to 127.0.0.1: Connection refused"));
  EXPECT_EQ(error_of(check(config({server_->http_url("/missing"), server_->http_url("/missing")}))),
            "Could not fetch a valid release JSON from the remote");

  // A body that is not JSON ends the check; JSON that is no manifest moves on.
  server_->reset();
  server_->route("/text", {{{"status", 200}, {"body", "<html>maintenance</html>"}}});
  server_->route("/valid", {ok(valid)});
  server_->route("/invalid", {ok({{"version", "0.2.0"}})});
  EXPECT_TRUE(error_of(check(config({server_->http_url("/text"), server_->http_url("/valid")})))
                  .starts_with("parse error at line 1, column 1"));
  EXPECT_EQ(targets(), (std::vector<std::string>{"http /text"}));
  auto moved_on = check(config({server_->http_url("/invalid"), server_->http_url("/valid")}));
  EXPECT_TRUE(moved_on && *moved_on);
  EXPECT_EQ(error_of(check(config({server_->http_url("/invalid"), server_->http_url("/missing")}))),
            "the `url` field was not set on the updater response");
}

TEST_F(UpdateCheck, VersionsAndPlatformSelection) {
  struct Case {
    std::string offered;
    json platforms;
    std::optional<std::string> result;  // offered version, "none", or an error
  };
  const json deb = {{"linux-x86_64-deb", entry("https://dl.example/a")}};
  const json other = {{"windows-x86_64", entry("https://dl.example/w")}};
  // The current version is 0.1.0. Repeated leading v's are dropped, so vv0.2.0 is an update. The
  // build metadata in 0.1.0+1 makes it newer, while 0.1.0-beta.2 is a pre-release and older. A
  // manifest without a matching platform is an error even when its version isn't newer.
  const Case cases[] = {
      {"vv0.2.0", deb, "0.2.0"},
      {"0.1.0", deb, "none"},
      {"0.1.0", other,
       "None of the fallback platforms `[\"linux-x86_64-deb\", \"linux-x86_64\"]` were found in "
       "the response `platforms` object"},
      {"0.1.0-beta.2", deb, "none"},
      {"0.1.0+1", deb, "0.1.0+1"},
      {"0.0.9", deb, "none"},
      {"0.2", deb, "unexpected end of input after minor version number"},
  };
  for (const Case& c : cases) {
    // Scripting the same path again replaces the response from the previous round.
    server_->route("/latest.json", {ok(platform_manifest(c.offered, c.platforms))});
    auto outcome = check(config({server_->http_url("/latest.json")}));
    // Flattens the three states into one string: the error message, the offered version, or
    // "none".
    const std::string result = !outcome   ? outcome.error().message
                               : *outcome ? (*outcome)->version
                                          : "none";
    EXPECT_EQ(result, c.result) << c.offered;
  }

  // Allowing downgrades offers any other version, and only another one.
  const VersionComparison differs = [](const support::Version& current, const Manifest& release) {
    return release.version != current;
  };
  server_->route("/latest.json", {ok(platform_manifest("0.0.9", deb))});
  auto downgrade =
      check(config({server_->http_url("/latest.json")}), {.version_comparison = differs});
  ASSERT_TRUE(downgrade && *downgrade);
  EXPECT_EQ((*downgrade)->version, "0.0.9");

  // A target override picks the key and fills {{target}}.
  server_->route("/latest.json",
                 {ok(platform_manifest("0.2.0", {{"beta", entry("https://dl.example/b")}}))});
  // The override is used as the whole platform key, with no architecture or package kind added, so
  // plain "beta" matches.
  auto beta = check(config({server_->http_url("/latest.json")}), {.target = "beta"});
  ASSERT_TRUE(beta && *beta) << error_of(beta);
  EXPECT_EQ((*beta)->download_url, "https://dl.example/b");
  EXPECT_EQ((*beta)->target, "beta");
}

TEST_F(UpdateCheck, EndpointVariablesAreFilledIn) {
  // The route is scripted without a query, yet the logged target still includes it, so the test
  // can see kind=deb.
  server_->route("/u/linux/x86_64/0.1.0", {{{"status", 204}}});
  auto outcome = check(config(
      {server_->http_url("/u/{{target}}/{{arch}}/{{current_version}}?kind={{bundle_type}}")}));
  ASSERT_TRUE(outcome) << outcome.error().message;
  EXPECT_EQ(targets(), (std::vector<std::string>{"http /u/linux/x86_64/0.1.0?kind=deb"}));

  // A URL that stops parsing once filled in ends the check before any request.
  server_->reset();
  // The template parses as it stands; it is the space from the target that makes the host invalid
  // once filled in.
  auto broken = check(config({"http://{{target}}.example/latest.json"}), {.target = "a b"});
  EXPECT_TRUE(error_of(broken).starts_with("invalid URL")) << error_of(broken);
}

TEST_F(UpdateCheck, CheckerNeedsEndpointsAndAVersion) {
  EXPECT_EQ(error_of(check(config({}))), "Updater does not have any endpoints set.");
  // The installed version is parsed too, so one that isn't valid fails before an update can be
  // judged.
  EXPECT_FALSE(check(config({server_->http_url("/x")}), {}, "not-a-version"));

  auto checker = UpdateChecker::create(config({server_->http_url("/x")}), "0.1.0", {},
                                       {PackageKind::appimage, "/opt/Larkpost.AppImage"});
  ASSERT_TRUE(checker);
  // A program path given explicitly is kept as it is; the helper check() passes none.
  EXPECT_EQ(checker->installed_program(), "/opt/Larkpost.AppImage");
}

TEST_F(UpdateCheck, TrustComesFromTheConfiguredCertificates) {
  server_->route("/latest.json", {{{"status", 204}}});
  const std::string by_name = server_->https_url("/latest.json");
  const std::string by_address =
      "https://127.0.0.1:" + std::to_string(server_->https_port()) + "/latest.json";

  EXPECT_TRUE(check(config({by_name})));
  // The certificate names "localhost" only.
  EXPECT_EQ(error_of(check(config({by_address}))),
            "Unacceptable TLS certificate (issued for another host name)");
  UpdateConfig relaxed = config({by_address});
  relaxed.dangerous_accept_invalid_hostnames = true;
  EXPECT_TRUE(check(relaxed)) << error_of(check(relaxed));

  // Without the throw-away CA the server is not trusted, unless invalid certificates are
  // accepted. The TLS layer resumes sessions with a server it already trusted without checking
  // its certificate again, so this part asks a server this process has never reached.
  TempDir other_tls;
  ScriptedServer other(other_tls.path().string());
  other.route("/latest.json", {{{"status", 204}}});
  const UpdateConfig other_config = config({other.https_url("/latest.json")});
  const auto untrusted =
      check(other_config, {}, "0.1.0", PackageKind::deb, "/etc/ssl/certs/ca-certificates.crt");
  EXPECT_EQ(error_of(untrusted),
            "Unacceptable TLS certificate (not issued by a trusted authority)");

  // Where the named file does not exist (the Debian path on Fedora), GLib's default store
  // decides, as it does when nothing is named; a file that is there must read.
  for (const std::optional<std::string>& missing :
       {std::optional<std::string>("/nonexistent/ca-certificates.crt"),
        std::optional<std::string>()}) {
    EXPECT_EQ(error_of(check(other_config, {}, "0.1.0", PackageKind::deb, missing)),
              "Unacceptable TLS certificate (not issued by a trusted authority)")
        << missing.value_or("nothing named");
  }
  const std::string garbage = other_tls.path() / "server.csr";
  const std::string unreadable =
      error_of(check(other_config, {}, "0.1.0", PackageKind::deb, garbage));
  EXPECT_TRUE(
      unreadable.starts_with("the trusted certificates in " + garbage + " could not be read: "))
      << unreadable;

  // Last, since the server is trusted from then on.
  UpdateConfig accepting = other_config;
  accepting.dangerous_accept_invalid_certs = true;
  const auto accepted = check(accepting, {}, "0.1.0", PackageKind::deb, std::nullopt);
  EXPECT_TRUE(accepted) << error_of(accepted);
}

TEST_F(UpdateCheck, FollowsRedirectsAndUsesTheProxy) {
  const json valid = platform_manifest("0.2.0", {{"linux-x86_64", entry("https://dl.example/a")}});
  server_->route("/old", {{{"status", 301}, {"headers", {{"Location", "/moved"}}}}});
  server_->route("/moved", {{{"status", 307},
                             {"headers", {{"Location", server_->https_url("/latest.json")}}}}});
  server_->route("/latest.json", {ok(valid)});
  auto redirected =
      check(config({server_->http_url("/old")}), {.headers = {{"Authorization", "Bearer t"}}});
  ASSERT_TRUE(redirected && *redirected) << error_of(redirected);
  EXPECT_EQ(targets(),
            (std::vector<std::string>{"http /old", "http /moved", "https /latest.json"}));
  // Credentials stay with the origin they were given for.
  const auto has_authorization = [](const json& request) {
    return std::ranges::count(request["headers"], json{"Authorization", "Bearer t"}) == 1;
  };
  const json requests = server_->requests();
  EXPECT_TRUE(has_authorization(requests[0]) && has_authorization(requests[1]));
  EXPECT_FALSE(has_authorization(requests[2]));

  // Ten redirects are followed; an eleventh is a failure of the request.
  server_->reset();
  server_->route("/latest.json", {ok(valid)});
  for (int hop = 0; hop < 11; ++hop) {
    const std::string next = hop == 10 ? "/latest.json" : "/hop" + std::to_string(hop + 1);
    server_->route("/hop" + std::to_string(hop),
                   {{{"status", 302}, {"headers", {{"Location", next}}}}});
  }
  EXPECT_TRUE(check(config({server_->http_url("/hop1")})));
  EXPECT_EQ(error_of(check(config({server_->http_url("/hop0")}))),
            "Too many redirects: more than 10");

  server_->reset();
  server_->route("/latest.json", {ok(valid)});
  const std::string proxy = "http://127.0.0.1:" + std::to_string(server_->proxy_port());
  auto plain = check(config({server_->http_url("/latest.json")}), {.proxy = proxy});
  auto tunnelled = check(config({server_->https_url("/latest.json")}), {.proxy = proxy});
  EXPECT_TRUE(plain && *plain) << error_of(plain);
  EXPECT_TRUE(tunnelled && *tunnelled) << error_of(tunnelled);
  EXPECT_EQ(targets(),
            (std::vector<std::string>{
                "proxy " + server_->http_url("/latest.json"), "http /latest.json",
                "proxy localhost:" + std::to_string(server_->https_port()), "https /latest.json"}));

  EXPECT_EQ(
      error_of(check(config({server_->http_url("/latest.json")}), {.proxy = "ftp://127.0.0.1:1"})),
      "unsupported proxy scheme `ftp`");
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed_port());
  EXPECT_EQ(error_of(check(config({server_->https_url("/latest.json")}), {.proxy = refused})),
            "Could not connect to proxy server 127.0.0.1: Connection refused");
}

TEST_F(UpdateCheck, HostileEndpointsEndInTheirOwnMessage) {
  const json valid = platform_manifest("0.2.0", {{"linux-x86_64", entry("https://dl.example/a")}});
  const std::string large(kMaxManifestSize + 1, ' ');
  const std::string deep = std::string(30000, '[') + std::string(30000, ']');
  struct Case {
    std::string name;
    json response;
    std::string message;
  };
  const Case cases[] = {
      {"a length over the limit",
       {{"body", large}},
       "The update manifest announces 1048577 "
       "bytes, more than 1 MiB"},
      {"a body that goes past the limit",
       {{"body", large}, {"chunked", true}},
       "The update manifest is larger than 1 MiB"},
      {"an endless body", {{"endless", true}}, "The update manifest is larger than 1 MiB"},
      {"30 000 nested arrays", {{"body", deep}}, "JSON nests deeper than 32 levels"},
      {"a redirect from https to http",
       {{"status", 302}, {"headers", {{"Location", server_->http_url("/valid")}}}},
       "Redirect from https to plain http refused: `" + server_->http_url("/valid") + "`"},
  };
  server_->route("/valid", {ok(valid)});
  for (const Case& c : cases) {
    server_->route("/latest.json", {c.response});
    EXPECT_EQ(error_of(check(config({server_->https_url("/latest.json")}))), c.message) << c.name;
  }
  // The plain-HTTP endpoint was never asked.
  for (const std::string& target : targets()) {
    EXPECT_EQ(target, "https /latest.json");
  }
}

TEST_F(UpdateCheck, ATimeLimitEndsASlowRequest) {
  server_->route("/slow", {{{"status", 204}, {"delay", 3}}});
  auto outcome =
      check(config({server_->http_url("/slow")}), {.timeout = std::chrono::milliseconds(200)});
  EXPECT_EQ(error_of(outcome), "Request timed out after 200 ms");
}

}  // namespace
}  // namespace larkpost::update
