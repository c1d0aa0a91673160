#include "core/update/download.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "minisign_tool.h"
#include "scripted_server.h"
#include "support/temp_dir.h"

namespace larkpost::update {
namespace {

using larkpost::testing::TempDir;
using nlohmann::json;
using testing::MinisignKey;
using testing::ScriptedServer;

const std::string kPackage(100000, 'p');

class Download : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tls_ = new TempDir();
    server_ = new ScriptedServer(tls_->path().string());
    key_ = new MinisignKey();
    signature_ = new std::string(key_->signature(kPackage));
  }
  static void TearDownTestSuite() {
    delete signature_;
    delete key_;
    delete server_;
    delete tls_;
  }
  void SetUp() override { server_->reset(); }

  static AvailableUpdate update_from(const std::string& url) {
    AvailableUpdate update;
    update.download_url = url;
    update.signature = *signature_;
    update.pubkey = key_->pubkey();
    update.request.client.certificate_file = tls_->path() / "ca.pem";
    return update;
  }

  // What the callbacks saw.
  struct Seen {
    std::vector<std::size_t> chunks;
    std::vector<std::optional<std::uint64_t>> totals;
    int finished = 0;
    std::size_t bytes() const {
      std::size_t sum = 0;
      for (auto chunk : chunks)
        sum += chunk;
      return sum;
    }
  };

  static std::expected<std::vector<std::byte>, UpdateError> fetch(
      const AvailableUpdate& update, Seen& seen, std::uint64_t max_size = kMaxPackageSize) {
    return download(
        update,
        [&](std::size_t chunk, std::optional<std::uint64_t> total) {
          EXPECT_EQ(seen.finished, 0);
          seen.chunks.push_back(chunk);
          seen.totals.push_back(total);
        },
        [&] { ++seen.finished; }, max_size);
  }

  static TempDir* tls_;
  static ScriptedServer* server_;
  static MinisignKey* key_;
  static std::string* signature_;
};

TempDir* Download::tls_ = nullptr;
ScriptedServer* Download::server_ = nullptr;
MinisignKey* Download::key_ = nullptr;
std::string* Download::signature_ = nullptr;

TEST_F(Download, DeliversTheVerifiedPackageWithProgress) {
  server_->route("/pkg", {{{"body", kPackage}}});
  Seen seen;
  auto package = fetch(update_from(server_->https_url("/pkg")), seen);
  ASSERT_TRUE(package) << package.error().message;
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(package->data()), package->size()),
            kPackage);
  EXPECT_EQ(seen.bytes(), kPackage.size());
  EXPECT_EQ(seen.finished, 1);
  // The full size comes with every chunk, not just the first.
  for (const auto& total : seen.totals)
    EXPECT_EQ(total, kPackage.size());

  const json headers = server_->requests().at(0)["headers"];
  // A JSON list of two strings is an array, not an object, so this looks for a recorded name and
  // value pair. Counting to exactly one also catches a header sent twice.
  EXPECT_TRUE(std::ranges::count(headers, json{"Accept", "application/octet-stream"}) == 1)
      << headers.dump();
}

TEST_F(Download, TheTotalIsReportedOnlyWhenItReads) {
  struct Case {
    json response;
    std::optional<std::uint64_t> total;
  };
  // The total is only a hint for progress. "12abc" is not a number and gives no total, while
  // "+512" reads as 512 although 100000 bytes follow, and the package still arrives whole.
  const Case cases[] = {
      {{{"body", kPackage}, {"no_length", true}}, std::nullopt},
      {{{"body", kPackage}, {"chunked", true}, {"content_length", "12abc"}}, std::nullopt},
      {{{"body", kPackage}, {"chunked", true}, {"content_length", "+512"}}, 512},
  };
  for (const Case& c : cases) {
    server_->route("/pkg", {c.response});
    Seen seen;
    auto package = fetch(update_from(server_->http_url("/pkg")), seen);
    ASSERT_TRUE(package) << c.response.dump() << ": " << package.error().message;
    // Announced or not, every byte is taken.
    EXPECT_EQ(package->size(), kPackage.size());
    for (const auto& total : seen.totals)
      EXPECT_EQ(total, c.total) << c.response.dump();
  }
}

TEST_F(Download, FailuresKeepNothingAndCallNothing) {
  server_->route("/missing", {{{"status", 404}, {"body", "no such file"}}});
  server_->route("/odd", {{{"status", 599}}});
  server_->route("/cut", {{{"body", kPackage}, {"truncate", 1000}}});
  server_->route("/tampered", {{{"body", kPackage + "!"}}});

  Seen missing;
  EXPECT_EQ(fetch(update_from(server_->http_url("/missing")), missing).error().message,
            "`Download request failed with status: 404 Not Found`");
  EXPECT_TRUE(missing.chunks.empty());
  EXPECT_EQ(missing.finished, 0);

  Seen odd;
  EXPECT_EQ(fetch(update_from(server_->http_url("/odd")), odd).error().message,
            "`Download request failed with status: 599 <unknown status code>`");

  Seen cut;
  auto truncated = fetch(update_from(server_->http_url("/cut")), cut);
  ASSERT_FALSE(truncated);
  EXPECT_EQ(truncated.error().message, "Connection terminated unexpectedly");
  EXPECT_EQ(cut.finished, 0);

  Seen tampered;
  EXPECT_EQ(fetch(update_from(server_->http_url("/tampered")), tampered).error().message,
            "The signature verification failed");
  EXPECT_EQ(tampered.finished, 1);
}

TEST_F(Download, HostileServersEndInTheirOwnMessageWithNothingKept) {
  constexpr std::uint64_t kSmallLimit = std::uint64_t{1} << 20;
  struct Case {
    std::string name;
    json response;
    std::string message;
    std::uint64_t max_size = kMaxPackageSize;
  };
  const Case cases[] = {
      {"a length over the limit is refused before the body",
       {{"body", kPackage}, {"content_length", "1073741825"}},
       "The update package announces 1073741825 bytes, more than 1 GiB"},
      {"an endless body is cut at the limit",
       {{"endless", true}},
       "The update package is larger than 1 MiB",
       kSmallLimit},
      {"a server that sends the head and then nothing",
       {{"stall", true}, {"content_length", "1000"}, {"body", "part"}},
       "Request stalled: nothing received for 300 ms"},
      {"a server that never answers",
       {{"status", 200}, {"delay", 5}},
       "Request stalled: nothing received for 300 ms"},
  };
  for (const Case& c : cases) {
    server_->route("/pkg", {c.response});
    AvailableUpdate update = update_from(server_->http_url("/pkg"));
    update.request.client.stall_limit = std::chrono::milliseconds(300);
    Seen seen;
    const auto package = fetch(update, seen, c.max_size);
    ASSERT_FALSE(package) << c.name;
    EXPECT_EQ(package.error().message, c.message) << c.name;
    EXPECT_LE(seen.bytes(), c.max_size) << c.name;
    EXPECT_EQ(seen.finished, 0) << c.name;
  }

  // What was asked for over TLS never goes on in plain text: the plain server is never asked.
  server_->reset();
  server_->route("/pkg",
                 {{{"status", 302}, {"headers", {{"Location", server_->http_url("/pkg")}}}}});
  Seen seen;
  const auto downgraded = fetch(update_from(server_->https_url("/pkg")), seen);
  ASSERT_FALSE(downgraded);
  EXPECT_EQ(downgraded.error().message,
            "Redirect from https to plain http refused: `" + server_->http_url("/pkg") + "`");
  EXPECT_EQ(server_->requests().size(), 1u);
  EXPECT_TRUE(seen.chunks.empty());
}

TEST_F(Download, RunningOutOfMemoryEndsTheTransfer) {
  server_->route("/pkg", {{{"body", kPackage}}});
  auto client = HttpClient::create({});
  ASSERT_TRUE(client);
  auto received = client->get(
      server_->http_url("/pkg"), {}, {kMaxPackageSize, "update package"},
      [](const ResponseHead&) { return Flow::proceed; },
      [](std::span<const std::byte>) { throw std::bad_alloc(); });
  ASSERT_FALSE(received);
  EXPECT_EQ(received.error().message, "Out of memory");
}

TEST_F(Download, AnEmptyBodyOnlyFinishes) {
  server_->route("/empty", {{{"body", ""}}});
  AvailableUpdate update = update_from(server_->http_url("/empty"));
  // The suite's signature is for kPackage, so the empty body needs one of its own to pass
  // verification.
  update.signature = key_->signature("");
  Seen seen;
  auto package = fetch(update, seen);
  ASSERT_TRUE(package) << package.error().message;
  EXPECT_TRUE(package->empty());
  // No data means no chunk callback at all, not one call with size zero.
  EXPECT_TRUE(seen.chunks.empty());
  EXPECT_EQ(seen.finished, 1);
}

TEST_F(Download, ReusesTheRequestSettingsOfTheCheck) {
  server_->route("/pkg", {{{"body", kPackage}}});
  AvailableUpdate update = update_from(server_->https_url("/pkg"));
  update.request.headers = {{"Accept", "application/x-debian-package"}, {"X-Token", "t"}};
  update.request.client.proxy = "http://127.0.0.1:" + std::to_string(server_->proxy_port());
  Seen seen;
  auto package = fetch(update, seen);
  ASSERT_TRUE(package) << package.error().message;

  const json requests = server_->requests();
  // An https request through a proxy takes two steps: the proxy is first asked for a tunnel, then
  // the real request travels inside it. The update's headers are therefore looked up in the second
  // record.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]["listener"], "proxy");
  const json headers = requests[1]["headers"];
  EXPECT_TRUE(std::ranges::count(headers, json{"Accept", "application/x-debian-package"}) == 1);
  EXPECT_TRUE(std::ranges::count(headers, json{"X-Token", "t"}) == 1);
}

}  // namespace
}  // namespace larkpost::update
