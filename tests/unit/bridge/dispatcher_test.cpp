#include "core/bridge/dispatcher.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/bridge/page_names.h"
#include "core/runtime/channel_store.h"
#include "core/runtime/command_args.h"
#include "services/event/event_service.h"
#include "support/fake_runtime.h"

namespace larkpost::bridge {
namespace {

constexpr const char* kKey = "0123456789abcdefABCD";
const char* const kLocal = "app://localhost";
const char* const kRemote = "https://mail.larkpost.app";

// An "os" service granted "locale" and "platform", of which it handles "locale" only.
class LocaleService final : public runtime::Service {
 public:
  std::string_view name() const override { return "os"; }
  std::span<const runtime::Command> commands() const override { return commands_; }

 private:
  std::vector<runtime::Command> commands_ = {
      {"locale", runtime::Callers::main_window,
       [](const runtime::AppHandle&, const runtime::CommandCall&, const runtime::Reply& reply) {
         reply.ok("en-GB");
       }},
      {"platform", runtime::Callers::main_window, nullptr},
  };
};

class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() {
    services_.add(std::make_unique<LocaleService>());
    services_.add(std::make_unique<services::event::EventService>());
    EXPECT_TRUE(services_.initialise_all(app_.handle, nlohmann::json::object()));
    PermissionTable table = permission_table(services_);
    // A grant whose service is not registered, as a table built elsewhere could hold.
    table.allowed["plugin:updater|check"] = table.allowed.at("plugin:os|locale");
    dispatcher_.emplace(kKey, std::move(table),
                        OriginRules{"app://localhost/", "app://localhost/", {"app", "ipc"}},
                        services_);
  }

  // The answer a call receives, or nothing when it is never answered.
  std::optional<runtime::Answer> call(
      const std::string& command, const char* origin,
      nlohmann::json payload = nlohmann::json::object(), std::string key = kKey,
      std::string window = "main", std::map<std::string, std::string, std::less<>> headers = {}) {
    IpcCall c;
    c.command = command;
    c.payload = std::move(payload);
    c.invoke_key = std::move(key);
    c.origin_url = origin;
    c.headers = std::move(headers);
    std::optional<runtime::Answer> answer;
    dispatcher_->dispatch(app_.handle, c, {window, window},
                          runtime::Reply([&](runtime::Answer a) { answer = std::move(a); }));
    return answer;
  }

  static nlohmann::json error_of(const std::optional<runtime::Answer>& answer) {
    EXPECT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->ok);
    return std::get<nlohmann::ordered_json>(answer->body);
  }

  testing::FakeApp app_;
  runtime::ServiceList services_;
  std::optional<Dispatcher> dispatcher_;
};

// The first three cases change one thing at a time: "locale" succeeds from the local page in
// "main" and is refused from the remote page or from the window "second". "greet" has no "plugin:"
// prefix and gets the same "not found" from both origins, so the table's refusal never appears for
// it.
TEST_F(DispatchTest, AnswersByOriginPermissionServiceAndCommand) {
  struct Case {
    const char* command;
    const char* origin;
    const char* window;
    const char* error;  // null: the call succeeds
  };
  const Case cases[] = {
      {"plugin:os|locale", kLocal, "main", nullptr},
      {"plugin:os|locale", kRemote, "main", "Command plugin:os|locale not allowed by ACL"},
      {"plugin:os|locale", kLocal, "second", "Command plugin:os|locale not allowed by ACL"},
      {"plugin:os|platform", kLocal, "main", "Command platform not found"},
      {"plugin:os|hostname", kLocal, "main", "Command plugin:os|hostname not allowed by ACL"},
      {"plugin:shell|execute", kLocal, "main", "Command plugin:shell|execute not allowed by ACL"},
      {"plugin:window|start_dragging", kLocal, "main",
       "Command plugin:window|start_dragging not allowed by ACL"},
      // Granted but not registered here.
      {"plugin:updater|check", kLocal, "main", "plugin updater not found"},
      // Neither granted nor registered: the table answers first.
      {"plugin:nothing|here", kLocal, "main", "Command plugin:nothing|here not allowed by ACL"},
      {"greet", kLocal, "main", "Command greet not found"},
      {"greet", kRemote, "main", "Command greet not found"},
  };
  for (const Case& c : cases) {
    // The payload and key are spelled out with their usual values only to reach the window
    // argument behind them.
    auto answer = call(c.command, c.origin, nlohmann::json::object(), kKey, c.window);
    ASSERT_TRUE(answer.has_value()) << c.command;
    if (c.error == nullptr) {
      EXPECT_TRUE(answer->ok) << c.command;
      EXPECT_EQ(std::get<nlohmann::ordered_json>(answer->body), "en-GB");
    } else {
      EXPECT_EQ(error_of(answer), c.error) << c.command << " from " << c.origin;
    }
  }
}

// The scheme route reads a body only for a call a handler takes.
TEST_F(DispatchTest, OnlyACallAHandlerTakesNeedsItsPayload) {
  const std::pair<const char*, const char*> unread[] = {
      {"plugin:os|locale", kRemote},     {"plugin:os|platform", kLocal},
      {"plugin:updater|check", kLocal},  {"greet", kLocal},
      {"plugin:channel|fetch", kRemote},
  };
  const auto payload_taken = [&](const char* command, const char* origin) {
    IpcCall c;
    c.command = command;
    c.origin_url = origin;
    return dispatcher_->takes_payload(c, {"main", "main"});
  };
  EXPECT_TRUE(payload_taken("plugin:os|locale", kLocal));
  for (const auto& [command, origin] : unread) {
    EXPECT_FALSE(payload_taken(command, origin)) << command << " from " << origin;
  }
}

TEST_F(DispatchTest, DropsACallWithAnotherKeyWithoutAnswer) {
  ::testing::internal::CaptureStderr();
  // This key differs from the right one in its last character only, so a comparison that stopped
  // early would let the call through.
  EXPECT_FALSE(call("plugin:os|locale", kLocal, {}, "0123456789abcdefABCE").has_value());
  EXPECT_FALSE(call("plugin:os|locale", kLocal, {}, "").has_value());
  const std::string logged = ::testing::internal::GetCapturedStderr();
  // Neither the expected key nor the end of the one offered may appear in the log.
  EXPECT_EQ(logged.find(kKey), std::string::npos);
  EXPECT_EQ(logged.find("ABCE"), std::string::npos);
}

// Three different failures: "event" is absent, "handler" is text that does not convert, and the
// event name contains a space and an exclamation mark. The first two errors name the argument at
// fault.
TEST_F(DispatchTest, RejectsMissingAndUndecodableArguments) {
  EXPECT_EQ(error_of(call("plugin:event|listen", kLocal, {{"handler", 7}})),
            "command listen missing required key event");
  // Only the start of this message is compared, because the reason after the colon depends on the
  // JSON conversion.
  auto bad = error_of(call("plugin:event|listen", kLocal, {{"event", "a"}, {"handler", "x"}}));
  EXPECT_TRUE(bad.get<std::string>().starts_with("invalid args `handler` for command `listen`: "))
      << bad;
  EXPECT_EQ(error_of(call("plugin:event|emit", kLocal, {{"event", "bad name!"}})),
            "only alphanumeric, '-', '/', ':', '_' permitted for event names: bad name!");
}

TEST_F(DispatchTest, ListenersReceiveEmittedEventsInTheirWindow) {
  app_.runtime->windows.insert("main");
  auto id =
      call("plugin:event|listen", kLocal, {{"event", "deep-link://new-url"}, {"handler", 42}});
  ASSERT_TRUE(id && id->ok);
  services::event::emit_event(app_.handle, "deep-link://new-url", {"larkpost://inbox"});
  services::event::emit_event(app_.handle, "other", 1);
  ASSERT_EQ(app_.runtime->requests.size(), 2u);  // the registration, then one delivery
  const auto& delivery = std::get<runtime::request::Eval>(app_.runtime->requests[1].second);
  EXPECT_NE(delivery.script.find("\"deep-link://new-url\""), std::string::npos);
  EXPECT_NE(delivery.script.find("[" + std::get<nlohmann::ordered_json>(id->body).dump() + "]"),
            std::string::npos);
}

TEST_F(DispatchTest, ChannelFetchIsOutsideTheTable) {
  const std::string header(names::kChannelHeaderLower);
  EXPECT_EQ(error_of(call(std::string(names::kChannelFetchCommand), kRemote)),
            "missing channel id header");
  EXPECT_EQ(error_of(call(std::string(names::kChannelFetchCommand), kRemote, {}, kKey, "main",
                          {{header, "9"}})),
            "data not found");
  auto store = std::make_shared<runtime::ChannelStore>();
  const std::string id = store->hold("main", runtime::Answer::bytes({1, 2, 3}), 3);
  app_.handle.manage(store);
  // Only the window the message is held for can fetch it.
  EXPECT_EQ(error_of(call(std::string(names::kChannelFetchCommand), kRemote, {}, kKey, "other",
                          {{header, id}})),
            "data not found");
  auto held =
      call(std::string(names::kChannelFetchCommand), kRemote, {}, kKey, "main", {{header, id}});
  ASSERT_TRUE(held && held->ok);
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(held->body), (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace larkpost::bridge
