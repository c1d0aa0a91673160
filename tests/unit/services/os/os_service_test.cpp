#include "services/os/os_service.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>

#include "support/service_call.h"

namespace larkpost::services::os {
namespace {

using larkpost::testing::call;
using larkpost::testing::ok;

using Vars = std::map<std::string, std::string>;

constexpr const char* kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Gives the locale variables the values of one case and restores them afterwards.
class LocaleEnvironment {
 public:
  explicit LocaleEnvironment(const Vars& values) {
    for (const char* name : kLocaleVariables) {
      if (const char* value = getenv(name)) {
        saved_[name] = value;
      }
      unsetenv(name);
    }
    for (const auto& [name, value] : values) {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~LocaleEnvironment() {
    for (const char* name : kLocaleVariables) {
      unsetenv(name);
    }
    for (const auto& [name, value] : saved_) {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  LocaleEnvironment(const LocaleEnvironment&) = delete;
  LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

 private:
  Vars saved_;
};

TEST(OsService, AnswersLocaleFromTheEnvironmentOfEachCall) {
  larkpost::testing::FakeApp app;
  auto service = make_os_service("12.0.0");
  {
    LocaleEnvironment env(Vars{{"LANGUAGE", "de_DE.UTF-8:fr"}, {"LANG", "en_US.UTF-8"}});
    EXPECT_EQ(call(*service, app, "locale").result(), ok("de-DE"));
  }
  {
    LocaleEnvironment env(Vars{{"LANG", "sr_RS@latin"}});
    EXPECT_EQ(call(*service, app, "locale").result(), ok("sr-RS"));
  }
  {
    LocaleEnvironment env(Vars{});
    EXPECT_EQ(call(*service, app, "locale").result(), ok(nullptr));
  }
}

TEST(OsService, HandlesNoOtherCommand) {
  larkpost::testing::FakeApp app;
  auto service = make_os_service("12.0.0");
  for (const char* command :
       {"arch", "exe_extension", "family", "os_type", "platform", "version", "hostname"}) {
    auto outcome = call(*service, app, command);
    EXPECT_FALSE(outcome.handled) << command;
    EXPECT_FALSE(outcome.answer) << command;
  }
}

TEST(OsService, WritesTheVersionIntoItsPageScript) {
  auto service = make_os_service("Rolling Release");
  EXPECT_EQ(service->name(), "os");
  EXPECT_NE(service->page_script().find(R"("version":"Rolling Release")"), std::string::npos);
}

}  // namespace
}  // namespace larkpost::services::os
