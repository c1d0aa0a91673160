#include "services/deep-link/link_service.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_runtime.h"
#include "support/service_call.h"

namespace larkpost::services::deep_link {
namespace {

const nlohmann::json kSection = {{"desktop", {{"schemes", {"larkpost"}}}},
                                 {"mobile", nlohmann::json::array()}};

// A link service started with `command_line`, with the events it emitted.
struct StartedLinkService {
  larkpost::testing::FakeApp app;
  std::unique_ptr<runtime::Service> service;
  std::vector<std::pair<std::string, nlohmann::json>> events;
  std::expected<void, std::string> initialised;

  StartedLinkService(std::vector<std::string> command_line,
                     const nlohmann::json* section = &kSection)
      : service(make_link_service(
            std::move(command_line),
            [this](const runtime::AppHandle&, std::string event, nlohmann::json payload) {
              events.emplace_back(std::move(event), std::move(payload));
            })),
        initialised(service->initialise(app.handle, section)) {}

  // The answer to "get_current", or nothing when the service did not take the command.
  std::optional<runtime::Answer> get_current() {
    const testing::CallOutcome outcome = testing::call(*service, app, "get_current");
    return outcome.handled ? outcome.answer : std::nullopt;
  }
};

TEST(LinkService, KeepsALinkGivenAsTheOnlyArgument) {
  struct Case {
    std::vector<std::string> command_line;
    nlohmann::json current;
  };
  const Case cases[] = {
      {{"larkpost-desktop", "larkpost://inbox"}, {"larkpost://inbox"}},
      {{"larkpost-desktop", "LARKPOST://inbox"}, {"larkpost://inbox"}},
      {{"larkpost-desktop", "larkpost://Inbox/a b?x=1#f"}, {"larkpost://Inbox/a%20b?x=1#f"}},
      {{"larkpost-desktop", "  larkpost:compose\t"}, {"larkpost:compose"}},
      {{"larkpost-desktop"}, nullptr},
      {{"larkpost-desktop", "larkpost://inbox", "--flag"}, nullptr},
      {{"larkpost-desktop", "larkpost://a", "larkpost://b"}, nullptr},
      {{"larkpost-desktop", "https://mail.example.test/inbox"}, nullptr},
      {{"larkpost-desktop", "larkpostx://inbox"}, nullptr},
      {{"larkpost-desktop", "inbox"}, nullptr},
      {{"larkpost-desktop", "larkpost://[::1"}, nullptr},
      {{"larkpost-desktop", ""}, nullptr},
      // Not valid UTF-8: never a link.
      {{"larkpost-desktop",
        "larkpost://inb\xFF"
        "ox"},
       nullptr},
      {{}, nullptr},
  };
  for (const Case& c : cases) {
    StartedLinkService started(c.command_line);
    ASSERT_TRUE(started.initialised);
    const auto answer = started.get_current();
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->ok);
    EXPECT_EQ(std::get<nlohmann::ordered_json>(answer->body), c.current)
        << (c.command_line.size() > 1 ? c.command_line[1] : "(no argument)");
    if (c.current.is_null()) {
      EXPECT_TRUE(started.events.empty());
    } else {
      ASSERT_EQ(started.events.size(), 1u);
      EXPECT_EQ(started.events[0].first, "deep-link://new-url");
      EXPECT_EQ(started.events[0].second, c.current);
    }
  }
}

TEST(LinkService, ReadsOneProtocolOrAListAndIgnoresOtherKeys) {
  struct Case {
    nlohmann::json section;
    const char* argument;
    bool kept;
  };
  const Case cases[] = {
      {{{"desktop", {{"schemes", {"larkpost"}}}}}, "larkpost://inbox", true},
      {{{"desktop", {{{"schemes", {"other"}}}, {{"schemes", {"larkpost"}}}}}},
       "larkpost://inbox",
       true},
      {{{"desktop", {{"schemes", {"larkpost"}}, {"host", "x"}}}, {"extra", 1}},
       "larkpost://inbox",
       true},
      {{{"desktop", {{"schemes", {"other"}}}}}, "larkpost://inbox", false},
      {{{"desktop", {{"schemes", {"Larkpost"}}}}}, "larkpost://inbox", false},
      {{{"mobile", {{"schemes", {"larkpost"}}}}}, "larkpost://inbox", false},
      {nlohmann::json::object(), "larkpost://inbox", false},
  };
  for (const Case& c : cases) {
    StartedLinkService started({"larkpost-desktop", c.argument}, &c.section);
    ASSERT_TRUE(started.initialised) << c.section;
    EXPECT_EQ(std::get<nlohmann::ordered_json>(started.get_current()->body).is_array(), c.kept)
        << c.section;
  }
  StartedLinkService without_section({"larkpost-desktop", "larkpost://inbox"}, nullptr);
  ASSERT_TRUE(without_section.initialised);
  EXPECT_TRUE(std::get<nlohmann::ordered_json>(without_section.get_current()->body).is_null());
}

TEST(LinkService, RefusesASectionOfTheWrongShape) {
  struct Case {
    nlohmann::json section;
    const char* error;
  };
  const Case cases[] = {
      {{{"desktop", "larkpost"}}, "desktop: expected an object or a list of objects"},
      {{{"desktop", {"larkpost"}}}, "desktop: expected an object or a list of objects"},
      {{{"desktop", {{"schemes", "larkpost"}}}}, "desktop.schemes: expected a list of strings"},
      {{{"desktop", {{"schemes", {1}}}}}, "desktop.schemes: expected a list of strings"},
      {nlohmann::json::array(), "expected an object"},
  };
  for (const Case& c : cases) {
    StartedLinkService started({"larkpost-desktop", "larkpost://inbox"}, &c.section);
    ASSERT_FALSE(started.initialised) << c.section;
    EXPECT_EQ(started.initialised.error(), c.error);
  }
}

TEST(LinkService, AnswersOnlyItsOwnCommand) {
  StartedLinkService started({"larkpost-desktop", "larkpost://inbox"});
  EXPECT_FALSE(testing::call(*started.service, started.app, "register").handled);
  EXPECT_EQ(started.service->name(), "deep-link");
}

}  // namespace
}  // namespace larkpost::services::deep_link
