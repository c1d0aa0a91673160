#include "core/bridge/permission_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/bridge/glob.h"
#include "core/bridge/origin_class.h"
#include "core/runtime/service_list.h"

namespace larkpost::bridge {
namespace {

// These are written out by hand, so the table tests do not depend on classify_origin, which is
// tested at the end.
const OriginClass kLocal{true, "app://localhost/index.html"};
const OriginClass kRemote{false, "https://mail.larkpost.app/inbox"};

// A service whose commands are granted once, twice or not at all.
class GrantingService final : public runtime::Service {
 public:
  std::string_view name() const override { return "os"; }
  std::span<const runtime::Command> commands() const override { return commands_; }

 private:
  std::vector<runtime::Command> commands_ = {
      {"locale", runtime::Callers::main_window, nullptr},
      {"title", runtime::Callers::main_window_twice, nullptr},
      {"hostname", runtime::Callers::nobody, nullptr},
  };
};

TEST(PermissionTable, GrantsEachRowToTheMainWindowOnLocalPagesAsOftenAsItSays) {
  runtime::ServiceList services;
  services.add(std::make_unique<GrantingService>());
  const PermissionTable table = permission_table(services);
  EXPECT_EQ(table.allowed.size(), 2u);
  EXPECT_TRUE(resolve_permission(table, "plugin:os|locale", kLocal, "main", "main"));
  EXPECT_FALSE(resolve_permission(table, "plugin:os|locale", kRemote, "main", "main"));
  EXPECT_FALSE(resolve_permission(table, "plugin:os|locale", kLocal, "other", "other"));
  EXPECT_FALSE(resolve_permission(table, "plugin:os|hostname", kLocal, "main", "main"));
  EXPECT_EQ(resolve_permission(table, "plugin:os|title", kLocal, "main", "main")->size(), 2u);
  EXPECT_TRUE(table.denied.empty());
}

TEST(PermissionTable, DeniedGrantsWinAndRemotePatternsMatchTheirUrls) {
  PermissionTable table;
  table.allowed["plugin:x|y"] = {Grant{{false, "https://*.example.org/*"}, {"main"}, {}, {}}};
  const OriginClass matching{false, "https://mail.example.org/inbox"};
  const OriginClass other{false, "https://example.com/"};
  EXPECT_TRUE(resolve_permission(table, "plugin:x|y", matching, "main", "main"));
  EXPECT_FALSE(resolve_permission(table, "plugin:x|y", other, "main", "main"));
  EXPECT_FALSE(resolve_permission(table, "plugin:x|y", kLocal, "main", "main"));

  table.denied["plugin:x|y"] = {Grant{{false, "https://mail.*"}, {"*"}, {}, {}}};
  EXPECT_FALSE(resolve_permission(table, "plugin:x|y", matching, "main", "main"));
}

TEST(Glob, MatchesStarsAndSingleCharacters) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  // The whole text has to match, so "main" does not fit "mainx". A star may stand for nothing, but
  // "?" needs exactly one character, which is why "m?in" fails on "min". The long run of "a" has
  // no final "b", a case in which a matcher that retries every split of the stars does a great
  // deal of work.
  for (const Case& c :
       {Case{"main", "main", true}, Case{"main", "mainx", false}, Case{"*", "", true},
        Case{"m*n", "main", true}, Case{"m?in", "main", true}, Case{"m?in", "min", false},
        Case{"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaa", false}, Case{"a*b*c", "axxbyyc", true}}) {
    EXPECT_EQ(glob_match(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
  }
}

TEST(OriginClass, LocalForTheAssetSchemeAndOwnSchemesOnly) {
  const OriginRules rules{"app://localhost/", "app://localhost/", {"app", "ipc"}};
  struct Case {
    const char* url;
    bool local;
  };
  for (const Case& c : {Case{"app://localhost", true}, Case{"app://localhost/index.html", true},
                        Case{"app://elsewhere/", true}, Case{"ipc://localhost/x", true},
                        Case{"https://mail.larkpost.app", false}, Case{"http://localhost/", false},
                        Case{"not a url", false}, Case{"null", false}}) {
    EXPECT_EQ(classify_origin(c.url, rules).local, c.local) << c.url;
  }
}

}  // namespace
}  // namespace larkpost::bridge
