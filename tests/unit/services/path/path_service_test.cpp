#include "services/path/path_service.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/service_call.h"

namespace larkpost::services::path {
namespace {

using testing::call;

// An environment with fixed variables and working directory.
PathEnvironment fixed_environment(std::map<std::string, std::string, std::less<>> vars,
                                  std::string cwd = "/work/dir") {
  return {
      .env = [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        auto found = vars.find(name);
        return found == vars.end() ? std::nullopt : std::optional(found->second);
      },
      .working_directory = [cwd]() -> std::expected<std::string, std::string> { return cwd; },
  };
}

class PathServiceTest : public ::testing::Test {
 protected:
  PathServiceTest() { app.runtime->ctx.config.identifier = "com.example.app"; }

  larkpost::testing::FakeApp app;
};

TEST_F(PathServiceTest, AnswersEachCommandFromItsArguments) {
  auto service = make_path_service(fixed_environment({}));
  const struct {
    std::string command;
    nlohmann::json args;
    nlohmann::json expected;
  } cases[] = {
      {"basename", {{"path", "/a/b.txt"}}, "b.txt"},
      {"basename", {{"path", "/a/b.txt"}, {"ext", ".txt"}}, "b"},
      {"basename", {{"path", "/a/b.txt"}, {"ext", nullptr}}, "b.txt"},
      {"dirname", {{"path", "/a/b.txt"}}, "/a"},
      {"extname", {{"path", "/a/b.txt"}}, "txt"},
      {"is_absolute", {{"path", "/a"}}, true},
      {"is_absolute", {{"path", "a"}}, false},
      {"join", {{"paths", {"a", "../b", "c"}}}, "b/c"},
      {"normalize", {{"path", "/a//./b/.."}}, "/a"},
      {"resolve", {{"paths", {"x", "../../y"}}}, "/work/y"},
      {"resolve", {{"paths", nlohmann::json::array()}}, "/work/dir"},
  };
  for (const auto& c : cases) {
    auto outcome = call(*service, app, c.command, c.args);
    ASSERT_TRUE(outcome.handled) << c.command;
    ASSERT_TRUE(outcome.ok()) << c.command << " " << c.args << ": " << outcome.error();
    EXPECT_EQ(outcome.json(), c.expected) << c.command << " " << c.args;
  }
}

TEST_F(PathServiceTest, ResolvesBaseDirectoriesForTheIdentifier) {
  auto service = make_path_service(fixed_environment({
      {"HOME", "/home/u"},
      {"XDG_CONFIG_HOME", "/cfg"},
      {"XDG_DATA_HOME", "relative/ignored"},
      {"XDG_RUNTIME_DIR", "/run/user/1000"},
  }));
  const struct {
    int directory;
    std::string path;
    std::string expected;
  } cases[] = {
      {1, "", "/home/u/.cache/com.example.app"},
      {2, "settings.json", "/cfg/com.example.app/settings.json"},
      {3, "db/../mail.db", "/home/u/.local/share/com.example.app/mail.db"},
      {4, "Downloads", "/home/u/Downloads"},
      {5, "sock", "/run/user/1000/com.example.app/sock"},
      {6, "/x", "/tmp/x"},
  };
  for (const auto& c : cases) {
    auto outcome =
        call(*service, app, "resolve_directory", {{"directory", c.directory}, {"path", c.path}});
    ASSERT_TRUE(outcome.ok()) << c.directory << ": " << outcome.error();
    EXPECT_EQ(outcome.json(), c.expected) << c.directory;
  }
}

TEST_F(PathServiceTest, BaseDirectoriesThatCannotBeKnownAreErrors) {
  auto service = make_path_service(fixed_environment({{"HOME", "relative"}, {"TMPDIR", "/var/t"}}));
  const auto resolve_in = [&](int directory) {
    return call(*service, app, "resolve_directory", {{"directory", directory}, {"path", "a"}});
  };
  EXPECT_EQ(resolve_in(1).error(), "the home directory is not known");
  EXPECT_EQ(resolve_in(4).error(), "the home directory is not known");
  EXPECT_EQ(resolve_in(5).error(), "the runtime directory is not known");
  EXPECT_EQ(resolve_in(6).json(), "/var/t/a");
}

TEST_F(PathServiceTest, RejectsMissingAndMistypedArguments) {
  auto service = make_path_service(fixed_environment({{"HOME", "/home/u"}}));
  const struct {
    std::string command;
    nlohmann::json args;
    std::string error;
  } cases[] = {
      {"basename", nlohmann::json::object(), "command basename missing required key path"},
      {"dirname", {{"path", nullptr}}, "command dirname missing required key path"},
      {"join", {{"path", "a"}}, "command join missing required key paths"},
      {"resolve_directory",
       {{"path", "a"}},
       "command resolve_directory missing required key directory"},
      {"resolve_directory",
       {{"directory", 4}},
       "command resolve_directory missing required key path"},
      {"resolve_directory",
       {{"directory", 0}, {"path", "a"}},
       "invalid args `directory` for command `resolve_directory`: unknown base directory 0"},
      {"resolve_directory",
       {{"directory", 7}, {"path", "a"}},
       "invalid args `directory` for command `resolve_directory`: unknown base directory 7"},
      {"resolve_directory",
       {{"directory", -1}, {"path", "a"}},
       "invalid args `directory` for command `resolve_directory`: expected a whole number from 0 "
       "to 18446744073709551615, found -1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(*service, app, c.command, c.args).error(), c.error) << c.command << c.args;
  }
  // The decoder's own detail follows the fixed part of the message.
  EXPECT_TRUE(call(*service, app, "normalize", {{"path", 5}})
                  .error()
                  .starts_with("invalid args `path` for command `normalize`: "));
  EXPECT_TRUE(call(*service, app, "join", {{"paths", {"a", 1}}})
                  .error()
                  .starts_with("invalid args `paths` for command `join`: "));
}

TEST_F(PathServiceTest, ResolveReportsAnUnknownWorkingDirectory) {
  PathEnvironment environment = fixed_environment({});
  environment.working_directory = []() -> std::expected<std::string, std::string> {
    return std::unexpected("the working directory is not known: No such file or directory");
  };
  auto service = make_path_service(std::move(environment));
  EXPECT_EQ(call(*service, app, "resolve", {{"paths", {"a"}}}).error(),
            "the working directory is not known: No such file or directory");
}

TEST_F(PathServiceTest, LeavesOtherCommandsToTheBridge) {
  auto service = make_path_service(fixed_environment({}));
  EXPECT_EQ(service->name(), "path");
  EXPECT_FALSE(call(*service, app, "sep").handled);
}

}  // namespace
}  // namespace larkpost::services::path
