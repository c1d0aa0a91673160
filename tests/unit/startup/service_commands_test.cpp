// The commands of the services the application registers, and the permission table made of them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/bridge/permission_table.h"
#include "core/runtime/service_list.h"
#include "startup/services.h"

namespace larkpost::startup {
namespace {

// No windows, web views or status-area icon: the services are made, never called.
class NoWindows : public gui::WindowAccess {
 public:
  GtkWindow* gtk_window(std::string_view) const override { return nullptr; }
  WebKitWebView* web_view(std::string_view) const override { return nullptr; }
  std::vector<std::string> window_labels() const override { return {}; }
  gui::Tray* tray() override { return nullptr; }
};

class ServiceCommands : public ::testing::Test {
 protected:
  ServiceCommands() {
    for (auto& service : application_services({})) {
      services.add(std::move(service));
    }
    for (auto& service : shell_services(windows)) {
      services.add(std::move(service));
    }
  }

  NoWindows windows;
  runtime::ServiceList services;
};

TEST_F(ServiceCommands, RegistersEachServiceOnceInOrder) {
  std::vector<std::string> names;
  for (const auto& service : services.services()) {
    names.emplace_back(service->name());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"updater", "deep-link", "notification", "os", "shell",
                                             "event", "app", "window", "webview", "menu", "tray",
                                             "path", "image", "resources"}));
}

TEST_F(ServiceCommands, GrantEveryDefaultCommandOnceOrTwiceToTheMainWindowOnLocalPages) {
  const bridge::PermissionTable table = bridge::permission_table(services);
  std::size_t grants = 0;
  std::set<std::string> doubled;
  for (const auto& [name, list] : table.allowed) {
    ASSERT_FALSE(list.empty()) << name;
    grants += list.size();
    if (list.size() == 2) {
      doubled.insert(name.substr(0, name.find('|')));
    }
    for (const auto& grant : list) {
      EXPECT_TRUE(grant.context.local) << name;
      EXPECT_THAT(grant.windows, ::testing::ElementsAre("main")) << name;
      EXPECT_TRUE(grant.webviews.empty()) << name;
      EXPECT_FALSE(grant.scope_id.has_value()) << name;
    }
  }
  EXPECT_EQ(table.allowed.size(), 121u);
  EXPECT_EQ(grants, 150u);
  EXPECT_EQ(doubled, (std::set<std::string>{"plugin:webview", "plugin:window"}));
  EXPECT_TRUE(table.denied.empty());
  EXPECT_TRUE(table.command_scopes.empty());
  EXPECT_TRUE(table.global_scopes.empty());
}

TEST_F(ServiceCommands, GrantNothingThatStartsProgramsOrMovesWindows) {
  const auto allowed = bridge::permission_table(services).allowed;
  for (const char* name :
       {"plugin:shell|execute", "plugin:shell|spawn", "plugin:shell|kill",
        "plugin:shell|stdin_write", "plugin:window|start_dragging", "plugin:window|close",
        "plugin:window|set_position", "plugin:os|hostname", "plugin:webview|navigate"}) {
    EXPECT_FALSE(allowed.contains(name)) << name;
  }
}

// A grant does not mean the command is handled: these are answered "Command {} not found".
TEST_F(ServiceCommands, LeaveSomeGrantedCommandsUnhandled) {
  std::map<std::string, std::vector<std::string>> unhandled;
  for (const auto& service : services.services()) {
    for (const auto& command : service->commands()) {
      EXPECT_NE(command.callers, runtime::Callers::nobody) << command.name;
      if (!command.handle) {
        unhandled[std::string(service->name())].emplace_back(command.name);
      }
    }
  }
  EXPECT_EQ(unhandled["menu"].size(), 22u);
  EXPECT_EQ(unhandled["notification"].size(), 13u);
  EXPECT_EQ(unhandled["os"], (std::vector<std::string>{"arch", "exe_extension", "family", "os_type",
                                                       "platform", "version"}));
  EXPECT_EQ(unhandled.size(), 3u);
}

}  // namespace
}  // namespace larkpost::startup
