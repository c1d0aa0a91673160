#include "services/image/gui/image_service.h"

#include <utility>

#include "core/runtime/command_args.h"
#include "core/runtime/resource_table.h"
#include "services/image/gui/image_codec.h"

namespace larkpost::services::image {

namespace {

struct ImageEnv {
  runtime::ResourceTable& resources;
};

runtime::Outcome keep(ImageEnv& env, std::expected<RgbaImage, std::string> image) {
  if (!image) {
    return std::unexpected(image.error());
  }
  return nlohmann::json(env.resources.add(std::make_shared<RgbaImage>(std::move(*image))));
}

runtime::Outcome new_image(ImageEnv& env, const runtime::CommandCall& call) {
  auto rgba = runtime::byte_array_arg(call, "rgba");
  if (!rgba) {
    return std::unexpected(rgba.error());
  }
  auto width = runtime::whole_number_arg<std::uint64_t>(call, "width");
  if (!width) {
    return std::unexpected(width.error());
  }
  auto height = runtime::whole_number_arg<std::uint64_t>(call, "height");
  if (!height) {
    return std::unexpected(height.error());
  }
  auto image = make_rgba_image(std::move(*rgba), *width, *height);
  if (!image) {
    return std::unexpected("invalid args `rgba` for command `new`: " + image.error());
  }
  return keep(env, std::move(image));
}

// The encoded bytes come as the raw payload, or as the argument "bytes".
runtime::Outcome from_bytes(ImageEnv& env, const runtime::CommandCall& call) {
  if (const auto* raw = std::get_if<std::vector<std::uint8_t>>(&call.payload)) {
    return keep(env, decode_image(*raw));
  }
  auto bytes = runtime::byte_array_arg(call, "bytes");
  if (!bytes) {
    return std::unexpected(bytes.error());
  }
  return keep(env, decode_image(*bytes));
}

runtime::Outcome from_path(ImageEnv& env, const runtime::CommandCall& call) {
  auto path = runtime::required_arg<std::string>(call, "path");
  if (!path) {
    return std::unexpected(path.error());
  }
  return keep(env, load_image(*path));
}

std::expected<std::shared_ptr<RgbaImage>, std::string> image_arg(ImageEnv& env,
                                                                 const runtime::CommandCall& call) {
  auto rid = runtime::whole_number_arg<std::uint64_t>(call, "rid");
  if (!rid) {
    return std::unexpected(rid.error());
  }
  return env.resources.get<RgbaImage>(*rid);
}

runtime::Outcome rgba(ImageEnv& env, const runtime::CommandCall& call) {
  auto image = image_arg(env, call);
  if (!image) {
    return std::unexpected(image.error());
  }
  return runtime::Body(std::in_place_type<std::vector<std::uint8_t>>, (*image)->rgba);
}

runtime::Outcome size(ImageEnv& env, const runtime::CommandCall& call) {
  auto image = image_arg(env, call);
  if (!image) {
    return std::unexpected(image.error());
  }
  return nlohmann::json{{"width", (*image)->width}, {"height", (*image)->height}};
}

class ImageService final : public runtime::ResourceTableService {
 public:
  ImageService() {
    const auto on_image = runtime::synchronous<ImageEnv>(
        [this](const runtime::AppHandle&) { return ImageEnv{*resources_}; });
    const auto granted = runtime::Callers::main_window;
    commands_ = {
        {"from_bytes", granted, on_image(from_bytes)},
        {"from_path", granted, on_image(from_path)},
        {"new", granted, on_image(new_image)},
        {"rgba", granted, on_image(rgba)},
        {"size", granted, on_image(size)},
    };
  }

  std::string_view name() const override { return "image"; }
  std::span<const runtime::Command> commands() const override { return commands_; }

 private:
  std::vector<runtime::Command> commands_;
};

}  // namespace

std::unique_ptr<runtime::Service> make_image_service() {
  return std::make_unique<ImageService>();
}

}  // namespace larkpost::services::image
