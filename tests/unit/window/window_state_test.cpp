#include "core/window/window_state.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/window/window_state_file.h"
#include "support/temp_dir.h"

namespace larkpost::window {
namespace {

using testing::TempDir;

constexpr Point kMinimum{960, 640};

TEST(WindowState, TheTextReadsBackAndAnythingElseIsDamaged) {
  for (const WindowState& state : {
           WindowState{1280, 800, std::nullopt, false},
           WindowState{1500, 900, Point{-1900, 40}, true},
       }) {
    EXPECT_EQ(parse_window_state(format_window_state(state)), state);
  }
  EXPECT_EQ(parse_window_state(R"({"width":1000,"height":700,"maximized":false,"later":[1]})"),
            (WindowState{1000, 700, std::nullopt, false}));

  const char* damaged[] = {
      "",
      "{",
      "[]",
      "null",
      R"({"width":1000,"height":700})",
      R"({"width":1000,"height":700,"maximized":1})",
      R"({"width":"1000","height":700,"maximized":false})",
      R"({"width":1000.5,"height":700,"maximized":false})",
      R"({"width":0,"height":700,"maximized":false})",
      R"({"width":-5,"height":700,"maximized":false})",
      R"({"width":100001,"height":700,"maximized":false})",
      R"({"width":1e9,"height":700,"maximized":false})",
      R"({"width":99999999999999999999,"height":700,"maximized":false})",
      R"({"width":1000,"height":700,"maximized":false,"x":10})",
      R"({"width":1000,"height":700,"maximized":false,"x":10,"y":null})",
      R"({"width":1000,"height":700,"maximized":false,"x":10,"y":200000})",
      "{\"width\":1000,\"height\":700,\"maximized\":fal",  // cut off mid-write
  };
  for (const char* text : damaged) {
    EXPECT_EQ(parse_window_state(text), std::unexpected<std::string>("damaged window state"))
        << text;
  }
}

TEST(WindowState, FitsTheMonitorsThereAreNow) {
  const std::vector<Rect> one{{0, 0, 1920, 1050}};
  // A laptop screen with a larger monitor to its right, whose panel takes 30 pixels at the top.
  const std::vector<Rect> two{{0, 0, 1366, 768}, {1366, 30, 2560, 1410}};
  struct Case {
    const char* name;
    WindowState kept;
    std::vector<Rect> areas;
    WindowState fitted;
  };
  const Case cases[] = {
      {"fits already",
       {1280, 800, Point{100, 100}, false},
       one,
       {1280, 800, Point{100, 100}, false}},
      {"larger than the work area",
       {2500, 1400, Point{0, 0}, true},
       one,
       {1920, 1050, Point{0, 0}, true}},
      {"never below the minimum",
       {300, 200, std::nullopt, false},
       one,
       {960, 640, std::nullopt, false}},
      {"the minimum wins over a smaller work area",
       {1280, 800, Point{0, 0}, false},
       {{0, 0, 800, 600}},
       {960, 640, Point{0, 0}, false}},
      {"partly off the right edge comes back inside",
       {1280, 800, Point{1000, 500}, false},
       one,
       {1280, 800, Point{640, 250}, false}},
      {"left of and above the screen",
       {1280, 800, Point{-400, -300}, false},
       one,
       {1280, 800, Point{0, 0}, false}},
      {"on a monitor that is gone goes to the primary one",
       {1280, 800, Point{3000, 200}, false},
       one,
       {1280, 800, Point{640, 200}, false}},
      {"on the second monitor stays there",
       {2000, 1200, Point{1500, 100}, false},
       two,
       {2000, 1200, Point{1500, 100}, false}},
      {"below the second monitor's panel",
       {2000, 1200, Point{1500, 0}, false},
       two,
       {2000, 1200, Point{1500, 30}, false}},
      {"mostly on the laptop screen is sized to it",
       {1300, 900, Point{300, 0}, false},
       two,
       {1300, 768, Point{66, 0}, false}},
      {"without a position the primary monitor decides",
       {2000, 1200, std::nullopt, false},
       two,
       {1366, 768, std::nullopt, false}},
      {"no monitor known keeps the size and drops the position",
       {2000, 1200, Point{5, 5}, true},
       {},
       {2000, 1200, std::nullopt, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit_window_state(c.kept, c.areas, kMinimum), c.fitted) << c.name;
  }
}

TEST(WindowState, KeepsTheSizeToReturnToAndNeverFullScreen) {
  WindowStateTracker tracker({1280, 800, std::nullopt, false});
  tracker.configured(1400, 900, Point{10, 20});
  EXPECT_EQ(tracker.kept(), (WindowState{1400, 900, Point{10, 20}, false}));

  tracker.state_changed(true, false);
  tracker.configured(1920, 1050, Point{0, 0});
  EXPECT_EQ(tracker.kept(), (WindowState{1400, 900, Point{10, 20}, true}));

  // Full screen from maximized, then back.
  tracker.state_changed(true, true);
  tracker.configured(1920, 1080, Point{0, 0});
  EXPECT_EQ(tracker.kept(), (WindowState{1400, 900, Point{10, 20}, true}));
  tracker.state_changed(true, false);
  tracker.state_changed(false, false);
  tracker.configured(1400, 900, Point{12, 22});
  EXPECT_EQ(tracker.kept(), (WindowState{1400, 900, Point{12, 22}, false}));

  // Full screen from a normal window is kept as that normal window.
  tracker.state_changed(false, true);
  tracker.configured(1920, 1080, Point{0, 0});
  EXPECT_EQ(tracker.kept(), (WindowState{1400, 900, Point{12, 22}, false}));
}

TEST(WindowStateFile, LivesInTheApplicationsStateDirectory) {
  struct Case {
    std::optional<std::string> xdg_state_home, home;
    std::optional<std::filesystem::path> file;
  };
  const Case cases[] = {
      {"/state", "/home/a", "/state/com.example.app/window-state.json"},
      {std::nullopt, "/home/a", "/home/a/.local/state/com.example.app/window-state.json"},
      {"", "/home/a", "/home/a/.local/state/com.example.app/window-state.json"},
      {"relative/state", "/home/a", "/home/a/.local/state/com.example.app/window-state.json"},
      {std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, "relative", std::nullopt},
  };
  for (const Case& c : cases) {
    const support::EnvLookup env = [&c](std::string_view name) {
      return name == "XDG_STATE_HOME" ? c.xdg_state_home : name == "HOME" ? c.home : std::nullopt;
    };
    EXPECT_EQ(window_state_file(env, "com.example.app"), c.file)
        << c.xdg_state_home.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

TEST(WindowStateFile, IsWrittenWholeAndOwnerOnlyAndReadBack) {
  const TempDir temp;
  const auto file = temp.path() / "state" / "app" / "window-state.json";
  EXPECT_FALSE(read_window_state(file).has_value());

  const WindowState first{1500, 900, Point{10, 20}, true};
  ASSERT_TRUE(write_window_state(file, first).has_value());
  EXPECT_EQ(read_window_state(file), first);
  const WindowState second{1000, 700, std::nullopt, false};
  ASSERT_TRUE(write_window_state(file, second).has_value());
  EXPECT_EQ(read_window_state(file), second);

  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600);
  ASSERT_EQ(stat(file.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700);
  // Nothing is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"window-state.json"});

  // A damaged file reads as damaged, not as a state.
  temp.write("state/app/window-state.json", "{\"width\":10");
  EXPECT_EQ(read_window_state(file), std::unexpected<std::string>("damaged window state"));
}

TEST(WindowStateFile, AFailedWriteLeavesTheOldFileAndNoTemporaryOne) {
  const TempDir temp;
  const auto directory = temp.make_directory("app");
  const auto file = directory / "window-state.json";
  ASSERT_TRUE(write_window_state(file, {1000, 700, std::nullopt, false}).has_value());
  // The rename fails: a directory stands where the file should go.
  const auto blocked = directory / "blocked";
  std::filesystem::create_directory(blocked);
  std::filesystem::create_directory(blocked / "inside");
  const auto written = write_window_state(blocked, {1200, 700, std::nullopt, false});
  ASSERT_FALSE(written.has_value());
  EXPECT_TRUE(written.error().starts_with("cannot write " + blocked.string() + ": "))
      << written.error();
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"blocked", "window-state.json"}));
  EXPECT_EQ(read_window_state(file), (WindowState{1000, 700, std::nullopt, false}));
}

}  // namespace
}  // namespace larkpost::window
