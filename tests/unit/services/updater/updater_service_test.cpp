#include "services/updater/updater_service.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "minisign_tool.h"
#include "scripted_server.h"
#include "services/updater/background_update.h"
#include "support/fake_runtime.h"

namespace larkpost::services::updater {
namespace {

using nlohmann::json;
using update::testing::MinisignKey;
using update::testing::ScriptedServer;

const std::string kPackage(20000, 'p');

// A page's view of one call: the answer it received.
struct Answered {
  std::optional<runtime::Answer> answer;
  [[nodiscard]] runtime::Reply reply() {
    return runtime::Reply([this](runtime::Answer a) { answer = std::move(a); });
  }
  [[nodiscard]] const nlohmann::ordered_json& ordered_body() const {
    return std::get<nlohmann::ordered_json>(answer.value().body);
  }
  [[nodiscard]] json body() const { return ordered_body(); }
  [[nodiscard]] bool ok() const { return answer.value().ok; }
};

class UpdaterService : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new ScriptedServer();
    key_ = new MinisignKey();
    other_key_ = new MinisignKey();
  }
  static void TearDownTestSuite() {
    delete other_key_;
    delete key_;
    delete server_;
  }

  void SetUp() override {
    server_->reset();
    app_.runtime->ctx.config.version = "0.1.0";
    app_.runtime->windows.insert("main");
    section_ = {{"endpoints", {server_->http_url("/latest.json")}},
                {"pubkey", key_->pubkey()},
                {"dangerousInsecureTransportProtocol", true}};
  }

  std::expected<void, std::string> initialise() {
    return service_->initialise(app_.handle, &section_);
  }

  // The manifest's members are not in alphabetical order, so that an answer that sorts them shows.
  void offer(const std::string& version, const std::string& signature) {
    server_->route("/latest.json",
                   {{{"body", nlohmann::ordered_json{{"version", version},
                                                     {"url", server_->http_url("/pkg")},
                                                     {"signature", signature},
                                                     {"pub_date", "2024-05-01T10:00:00.5+02:00"}}
                                  .dump()}}});
    server_->route("/pkg", {{{"body", kPackage}}});
  }

  Answered call(const std::string& command, json payload) {
    Answered answered;
    const runtime::Command* known = runtime::find_command(*service_, command);
    EXPECT_TRUE(known != nullptr && known->handle) << command;
    if (known != nullptr && known->handle) {
      known->handle(app_.handle, runtime::CommandCall{command, std::move(payload), "main", "main"},
                    answered.reply());
    }
    return answered;
  }

  // The messages evaluated in the page for channel `id`, in order. They are all short enough to
  // be delivered inline.
  std::vector<json> channel_messages(std::uint32_t id) {
    const std::string prefix =
        "window.__LARKPOST_BRIDGE__[Symbol.for(\"larkpost.channels\")]"
        ".message(" +
        std::to_string(id) + ", ";
    std::vector<json> messages;
    for (const auto& [label, request] : app_.runtime->requests) {
      const auto* eval = std::get_if<runtime::request::Eval>(&request);
      if (label == "main" && eval != nullptr && eval->script.starts_with(prefix)) {
        const std::string rest = eval->script.substr(prefix.size());
        const auto comma = rest.find(", ");
        EXPECT_EQ(rest.substr(0, comma), std::to_string(messages.size()));
        messages.push_back(json::parse(rest.substr(comma + 2, rest.size() - comma - 3)));
      }
    }
    return messages;
  }

  static ScriptedServer* server_;
  static MinisignKey* key_;
  static MinisignKey* other_key_;
  larkpost::testing::FakeApp app_;
  std::unique_ptr<runtime::Service> service_ = make_updater_service();
  json section_;
};

ScriptedServer* UpdaterService::server_ = nullptr;
MinisignKey* UpdaterService::key_ = nullptr;
MinisignKey* UpdaterService::other_key_ = nullptr;

TEST_F(UpdaterService, StartUpRefusesPlainEndpointsUnlessAllowed) {
  EXPECT_EQ(service_->name(), "updater");
  section_.erase("dangerousInsecureTransportProtocol");
  EXPECT_EQ(initialise().error(),
            "The configured updater endpoint must use a secure protocol like `https`.");
  section_["endpoints"] = {"https://updates.example/desktop/latest.json"};
  EXPECT_TRUE(initialise());
  section_.erase("pubkey");
  EXPECT_EQ(initialise().error(), "missing field `pubkey`");
}

TEST_F(UpdaterService, CheckDownloadAndInstallFromAPage) {
  ASSERT_TRUE(initialise());
  offer("v0.2.0", key_->signature(kPackage));

  Answered checked =
      call("check", json::parse(R"({"headers": [["X-A", "1"], ["x-a", "2"]], "timeout": 5000})"));
  ASSERT_TRUE(checked.ok()) << checked.body();
  const json release = checked.body();
  EXPECT_EQ(release["currentVersion"], "0.1.0");
  EXPECT_EQ(release["version"], "0.2.0");
  EXPECT_EQ(release["date"], "2024-05-01T10:00:00.5+02:00");
  EXPECT_EQ(release["body"], nullptr);
  EXPECT_EQ(release["rawJson"]["version"], "v0.2.0");
  ASSERT_TRUE(release["rid"].is_number_unsigned());
  const auto member_names = [](const nlohmann::ordered_json& object) {
    std::vector<std::string> names;
    for (const auto& [name, value] : object.items()) {
      names.push_back(name);
    }
    return names;
  };
  EXPECT_EQ(
      member_names(checked.ordered_body()),
      (std::vector<std::string>{"rid", "currentVersion", "version", "date", "body", "rawJson"}));
  EXPECT_EQ(member_names(checked.ordered_body()["rawJson"]),
            (std::vector<std::string>{"version", "url", "signature", "pub_date"}));
  const json check_headers = server_->requests().at(0)["headers"];
  EXPECT_EQ(std::ranges::count(check_headers, json{"x-a", "2"}), 1) << check_headers;
  EXPECT_EQ(std::ranges::count(check_headers, json{"X-A", "1"}), 0) << check_headers;

  Answered downloaded =
      call("download", {{"rid", release["rid"]},
                        {"onEvent", "larkpost-channel:7"},
                        {"headers", json::parse(R"([["X-B", "1"], ["X-B", "2"]])")}});
  ASSERT_TRUE(downloaded.ok()) << downloaded.body();
  ASSERT_TRUE(downloaded.body().is_number_unsigned());
  const json download_headers = server_->requests().at(1)["headers"];
  EXPECT_EQ(std::ranges::count(download_headers, json{"X-B", "1"}), 1) << download_headers;
  EXPECT_EQ(std::ranges::count(download_headers, json{"X-B", "2"}), 1) << download_headers;

  const std::vector<json> events = channel_messages(7);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(),
            (json{{"event", "Started"}, {"data", {{"contentLength", kPackage.size()}}}}));
  EXPECT_EQ(events.back(), (json{{"event", "Finished"}}));
  std::size_t received = 0;
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "Progress");
    received += events[i]["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(received, kPackage.size());

  // This build installs Debian packages; the test package is none, so nothing is run.
  Answered installed =
      call("install", {{"updateRid", release["rid"]}, {"bytesRid", downloaded.body()}});
  EXPECT_FALSE(installed.ok());
  EXPECT_EQ(installed.body(), "invalid updater binary format");
  Answered both =
      call("download_and_install", {{"rid", release["rid"]}, {"onEvent", "larkpost-channel:8"}});
  EXPECT_EQ(both.body(), "invalid updater binary format");

  // Handles are typed: a package handle is no update handle.
  EXPECT_EQ(
      call("download", {{"rid", downloaded.body()}, {"onEvent", "larkpost-channel:9"}}).body(),
      "The resource id " + downloaded.body().dump() + " is invalid.");
}

TEST_F(UpdaterService, PageArgumentsAndHandles) {
  ASSERT_TRUE(initialise());
  server_->route("/latest.json", {{{"status", 204}}});
  Answered none = call("check", json::object());
  EXPECT_TRUE(none.ok());
  EXPECT_EQ(none.body(), nullptr);

  server_->reset();
  server_->route("/latest.json", {{{"status", 204}}});
  const std::string proxy = "http://127.0.0.1:" + std::to_string(server_->proxy_port());
  Answered proxied = call("check", {{"proxy", proxy}});
  EXPECT_TRUE(proxied.ok()) << proxied.body();
  EXPECT_EQ(server_->requests().at(0)["listener"], "proxy");

  struct Case {
    std::string command;
    json payload;
    std::string message;
  };
  const Case cases[] = {
      {"check", json::parse(R"({"headers": [["Bad Name", "1"]]})"), "invalid HTTP header name"},
      {"check", json::parse(R"({"headers": [["X-A", "a\nb"]]})"), "failed to parse header value"},
      {"check", json::parse(R"({"headers": {"X-A": "1"}})"),
       "invalid args `headers` for command `check`: "},
      {"check", {{"proxy", "not a url"}}, "invalid URL: "},
      {"check", {{"timeout", -5}}, "invalid args `timeout` for command `check`: "},
      {"check",
       {{"allowDowngrades", "yes"}},
       "invalid args `allowDowngrades` for command `check`: "},
      {"download",
       {{"onEvent", "larkpost-channel:1"}},
       "command download missing required key rid"},
      {"download", {{"rid", 1}}, "command download missing required key onEvent"},
      {"download",
       {{"rid", 99}, {"onEvent", "larkpost-channel:1"}},
       "The resource id 99 is invalid."},
      {"download",
       {{"rid", 99}, {"onEvent", "x"}},
       "invalid args `onEvent` for command `download`: "},
      {"download_and_install",
       {{"rid", 4294967297}, {"onEvent", "larkpost-channel:1"}},
       "The resource id 4294967297 is invalid."},
      {"install", {{"updateRid", 99}, {"bytesRid", 98}}, "The resource id 99 is invalid."},
      {"install", {{"updateRid", 99}}, "command install missing required key bytesRid"},
  };
  for (const Case& c : cases) {
    Answered answered = call(c.command, c.payload);
    ASSERT_FALSE(answered.ok()) << c.command << " " << c.payload;
    EXPECT_TRUE(answered.body().get<std::string>().starts_with(c.message))
        << c.command << " " << c.payload << " gave " << answered.body();
  }

  EXPECT_EQ(runtime::find_command(*service_, "restart"), nullptr);
}

TEST_F(UpdaterService, AnEmptyPackageSendsOnlyFinished) {
  ASSERT_TRUE(initialise());
  offer("0.2.0", key_->signature(""));
  server_->route("/pkg", {{{"body", ""}}});
  Answered checked = call("check", json::object());
  ASSERT_TRUE(checked.ok()) << checked.body();
  Answered downloaded =
      call("download", {{"rid", checked.body()["rid"]}, {"onEvent", "larkpost-channel:3"}});
  EXPECT_TRUE(downloaded.ok()) << downloaded.body();
  EXPECT_EQ(channel_messages(3), (std::vector<json>{{{"event", "Finished"}}}));
}

TEST_F(UpdaterService, TheBackgroundTaskReportsOnlyInstallFailures) {
  ASSERT_TRUE(initialise());
  const auto run = [&] {
    std::ostringstream errors;
    run_background_update(app_.handle, errors);
    return errors.str();
  };
  offer("0.1.0", key_->signature(kPackage));
  EXPECT_EQ(run(), "");
  EXPECT_EQ(server_->requests().size(), 1u);  // nothing downloaded

  offer("0.2.0", other_key_->signature(kPackage));
  EXPECT_EQ(run(),
            "updater install failed: The signature was created with a different key than the one "
            "provided\n");

  offer("0.2.0", key_->signature(kPackage));
  server_->route("/pkg", {{{"status", 404}}});
  EXPECT_EQ(run(),
            "updater install failed: `Download request failed with status: 404 Not Found`\n");

  section_["endpoints"] = {"http://127.0.0.1:1/latest.json"};
  ASSERT_TRUE(initialise());
  EXPECT_EQ(run(), "");
}

}  // namespace
}  // namespace larkpost::services::updater
