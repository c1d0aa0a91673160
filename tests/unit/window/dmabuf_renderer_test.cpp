#include "core/window/dmabuf_renderer.h"

#include <filesystem>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

namespace larkpost::window {
namespace {

class DmabufRenderer : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::path(::testing::TempDir()) /
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "sys" / "module" / "i915");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void load_nvidia() { std::filesystem::create_directories(root_ / "sys" / "module" / "nvidia"); }

  std::filesystem::path root_;
};

TEST_F(DmabufRenderer, TurnedOffWhenNvidiasDriverIsLoadedAndTheVariableIsUnset) {
  load_nvidia();
  EXPECT_EQ(dmabuf_renderer_setting(root_, std::nullopt), "1");
}

TEST_F(DmabufRenderer, LeftAloneWithoutNvidiasDriverOrWhenTheUserChose) {
  EXPECT_EQ(dmabuf_renderer_setting(root_, std::nullopt), std::nullopt) << "another driver";
  EXPECT_EQ(dmabuf_renderer_setting(root_ / "none", std::nullopt), std::nullopt) << "no /sys";
  load_nvidia();
  for (const std::string_view chosen : {"0", "1", ""}) {
    EXPECT_EQ(dmabuf_renderer_setting(root_, chosen), std::nullopt) << '"' << chosen << '"';
  }
}

}  // namespace
}  // namespace larkpost::window
