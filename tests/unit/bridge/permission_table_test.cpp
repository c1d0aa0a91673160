#include "shell/bridge/permission_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/bridge/glob.h"
#include "shell/bridge/origin_class.h"

namespace larkpost::bridge {
namespace {

const OriginClass kLocal{true, "app://localhost/index.html"};
const OriginClass kRemote{false, "https://mail.larkpost.app/inbox"};

TEST(PermissionTable, HoldsEveryDefaultCommandOnceOrTwiceForTheMainWindowOnLocalPages) {
  const auto& table = builtin_permission_table();
  std::size_t grants = 0;
  std::size_t doubled = 0;
  for (const auto& [name, list] : table.allowed) {
    EXPECT_TRUE(name.starts_with("plugin:")) << name;
    ASSERT_FALSE(list.empty()) << name;
    grants += list.size();
    doubled += list.size() == 2 ? 1 : 0;
    for (const auto& grant : list) {
      EXPECT_EQ(grant, list.front()) << name;
      EXPECT_TRUE(grant.context.local) << name;
      EXPECT_THAT(grant.windows, ::testing::ElementsAre("main")) << name;
      EXPECT_TRUE(grant.webviews.empty()) << name;
      EXPECT_FALSE(grant.scope_id.has_value()) << name;
    }
  }
  EXPECT_EQ(table.allowed.size(), 121u);
  EXPECT_EQ(grants, 150u);
  EXPECT_EQ(doubled, 29u);
  EXPECT_TRUE(table.denied.empty());
  EXPECT_TRUE(table.command_scopes.empty());
  EXPECT_TRUE(table.global_scopes.empty());
}

TEST(PermissionTable, GrantsNothingThatStartsProgramsOrMovesWindows) {
  const auto& allowed = builtin_permission_table().allowed;
  for (const char* name :
       {"plugin:shell|execute", "plugin:shell|spawn", "plugin:shell|kill",
        "plugin:shell|stdin_write", "plugin:window|start_dragging", "plugin:window|close",
        "plugin:window|set_position", "plugin:os|hostname", "plugin:webview|navigate"}) {
    EXPECT_FALSE(allowed.contains(name)) << name;
  }
}

TEST(PermissionTable, ResolvesOnlyLocalCallsFromTheMainWindow) {
  const auto& table = builtin_permission_table();
  EXPECT_TRUE(resolve_permission(table, "plugin:os|locale", kLocal, "main", "main"));
  EXPECT_FALSE(resolve_permission(table, "plugin:os|locale", kRemote, "main", "main"));
  EXPECT_FALSE(resolve_permission(table, "plugin:os|locale", kLocal, "other", "other"));
  EXPECT_FALSE(resolve_permission(table, "plugin:os|hostname", kLocal, "main", "main"));
  EXPECT_EQ(resolve_permission(table, "plugin:window|title", kLocal, "main", "main")->size(), 2u);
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
