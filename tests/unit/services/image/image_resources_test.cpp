#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/runtime/resource_table.h"
#include "services/image/gui/image_codec.h"
#include "services/image/gui/image_service.h"
#include "services/resources/resources_service.h"
#include "support/service_call.h"

namespace larkpost::services::image {
namespace {

using testing::call;
using testing::call_with_body;

// A 2×1 image: one opaque red pixel, one half-transparent blue one.
const std::vector<std::uint8_t> kPixels = {255, 0, 0, 255, 0, 0, 255, 128};

class ImageResourcesTest : public ::testing::Test {
 protected:
  ImageResourcesTest() {
    EXPECT_TRUE(image->initialise(app.handle, nullptr));
    EXPECT_TRUE(resources->initialise(app.handle, nullptr));
  }

  std::uint64_t new_image() {
    auto made = call(*image, app, "new", {{"rgba", kPixels}, {"width", 2}, {"height", 1}});
    EXPECT_TRUE(made.ok()) << made.error();
    return made.json().get<std::uint64_t>();
  }

  larkpost::testing::FakeApp app;
  std::unique_ptr<runtime::Service> image = make_image_service();
  std::unique_ptr<runtime::Service> resources = resources::make_resources_service();
};

TEST_F(ImageResourcesTest, ImageLivesInTheSharedTableUntilClosed) {
  const std::uint64_t rid = new_image();

  EXPECT_EQ(call(*image, app, "size", {{"rid", rid}}).json(),
            (nlohmann::json{{"width", 2}, {"height", 1}}));
  auto rgba = call(*image, app, "rgba", {{"rid", rid}});
  ASSERT_TRUE(rgba.ok());
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(rgba.answer->body), kPixels);

  EXPECT_EQ(call(*resources, app, "close", {{"rid", rid}}).json(), nullptr);

  const std::string invalid = "The resource id " + std::to_string(rid) + " is invalid.";
  EXPECT_EQ(call(*image, app, "size", {{"rid", rid}}).error(), invalid);
  EXPECT_EQ(call(*image, app, "rgba", {{"rid", rid}}).error(), invalid);
  EXPECT_EQ(call(*resources, app, "close", {{"rid", rid}}).error(), invalid);
}

TEST_F(ImageResourcesTest, EncodedBytesDecodeFromArgumentRawPayloadAndFile) {
  auto png = encode_png(RgbaImage{2, 1, kPixels});
  ASSERT_TRUE(png) << png.error();

  for (auto payload : {runtime::Body(nlohmann::json{{"bytes", *png}}), runtime::Body(*png)}) {
    auto made = call_with_body(*image, app, "from_bytes", payload);
    ASSERT_TRUE(made.ok()) << made.error();
    auto rgba = call(*image, app, "rgba", {{"rid", made.json()}});
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(rgba.answer->body), kPixels);
  }

  auto icon = call(*image, app, "from_path",
                   {{"path", std::string(LARKPOST_SOURCE_DIR) + "/icons/icon.png"}});
  ASSERT_TRUE(icon.ok()) << icon.error();
  auto size = call(*image, app, "size", {{"rid", icon.json()}}).json();
  EXPECT_GT(size["width"].get<int>(), 0);
  EXPECT_GT(size["height"].get<int>(), 0);
}

TEST_F(ImageResourcesTest, PicturesWithoutAlphaGainAnOpaqueChannel) {
  // A 1×1 24-bit BMP, which stores a pixel as blue, green, red.
  const std::vector<std::uint8_t> bmp = {
      'B', 'M', 58, 0, 0,    0,    0, 0, 0,    0,    54, 0, 0, 0,                     // file header
      40,  0,   0,  0, 1,    0,    0, 0, 1,    0,    0,  0, 1, 0, 24, 0, 0, 0, 0, 0,  // info header
      4,   0,   0,  0, 0x13, 0x0b, 0, 0, 0x13, 0x0b, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0,
      30,  20,  10, 0};  // one pixel, padded
  auto decoded = decode_image(bmp);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->rgba, (std::vector<std::uint8_t>{10, 20, 30, 255}));
}

TEST_F(ImageResourcesTest, RejectsBadImagesAndArguments) {
  const struct {
    std::string command;
    runtime::Body payload;
    std::string error;
  } cases[] = {
      {"new", nlohmann::json{{"width", 1}, {"height", 1}}, "command new missing required key rgba"},
      {"new", nlohmann::json{{"rgba", {1, 2, 3, 4}}, {"height", 1}},
       "command new missing required key width"},
      {"new", nlohmann::json{{"rgba", {1, 2, 3, 300}}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: expected an array of byte values, found 300"},
      {"new", nlohmann::json{{"rgba", "abcd"}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: expected an array of byte values, found \"abcd\""},
      {"new", nlohmann::json{{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: expected 4 RGBA bytes for a 1x1 image, found 3"},
      {"new", nlohmann::json{{"rgba", nlohmann::json::array()}, {"width", 0}, {"height", 1}},
       "invalid args `rgba` for command `new`: image dimensions must be from 1 to 65535, found "
       "0x1"},
      {"new", nlohmann::json{{"rgba", {1}}, {"width", 4294967296}, {"height", 4294967296}},
       "invalid args `rgba` for command `new`: image dimensions must be from 1 to 65535, found "
       "4294967296x4294967296"},
      {"from_bytes", std::vector<std::uint8_t>{1, 2, 3, 4}, ""},
      {"from_path", nlohmann::json{{"path", "/nonexistent/picture.png"}}, ""},
      {"size", nlohmann::json::object(), "command size missing required key rid"},
      {"rgba", nlohmann::json{{"rid", 99}}, "The resource id 99 is invalid."},
  };
  for (const auto& c : cases) {
    auto outcome = call_with_body(*image, app, c.command, c.payload);
    ASSERT_TRUE(outcome.handled) << c.command;
    ASSERT_FALSE(outcome.ok()) << c.command << " " << c.error;
    if (c.error.empty()) {
      EXPECT_FALSE(outcome.error().empty()) << c.command;
    } else {
      EXPECT_EQ(outcome.error(), c.error);
    }
  }
  EXPECT_TRUE(call_with_body(*image, app, "from_bytes", std::vector<std::uint8_t>{1, 2, 3, 4})
                  .error()
                  .starts_with("the image could not be decoded: "));
  EXPECT_EQ(call(*resources, app, "close", nlohmann::json::object()).error(),
            "command close missing required key rid");
}

TEST_F(ImageResourcesTest, CloseDropsAnyKindOfResourceButSizeReadsOnlyImages) {
  struct Other {};
  const auto other = app.handle.state<runtime::ResourceTable>()->add(std::make_shared<Other>());
  EXPECT_EQ(call(*image, app, "size", {{"rid", other}}).error(),
            "The resource id " + std::to_string(other) + " is invalid.");
  EXPECT_TRUE(call(*resources, app, "close", {{"rid", other}}).ok());
}

}  // namespace
}  // namespace larkpost::services::image
