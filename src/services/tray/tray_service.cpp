#include "services/tray/tray_service.h"

#include <optional>
#include <utility>

#include "core/runtime/command_args.h"
#include "core/runtime/resource_table.h"
#include "gui/tray.h"
#include "services/image/gui/image_codec.h"

namespace larkpost::services::tray {

namespace {

constexpr const char* kNoMenus = "the status-area icon has no menus";

struct TrayEnv {
  const runtime::AppHandle& app;
  gui::WindowAccess& access;
  runtime::ResourceTable& resources;
  // Set by "remove_by_id": the icon is hidden and answers as absent until "new" brings it back.
  bool& removed;
};

std::string not_found(const std::string& id) {
  return "tray " + id + " not found";
}

gui::Tray* present_tray(TrayEnv& env) {
  return env.removed ? nullptr : env.access.tray();
}

// The icon the call names by its "id" argument.
std::expected<gui::Tray*, std::string> tray_arg(TrayEnv& env, const runtime::CommandCall& call) {
  auto id = runtime::required_arg<std::string>(call, "id");
  if (!id) {
    return std::unexpected(id.error());
  }
  gui::Tray* tray = present_tray(env);
  if (tray == nullptr || tray->id() != *id) {
    return std::unexpected(not_found(*id));
  }
  return tray;
}

// Shows the image resource named by the argument `key`, or the product's icon for null.
runtime::Outcome apply_icon(TrayEnv& env, const runtime::CommandCall& call, gui::Tray& tray,
                            std::string_view key) {
  auto rid = runtime::optional_arg<nlohmann::json>(call, key);
  if (!rid) {
    return std::unexpected(rid.error());
  }
  std::vector<std::uint8_t> png;
  if (*rid) {
    auto number = runtime::whole_number_arg<std::uint64_t>(call, key);
    if (!number) {
      return std::unexpected(number.error());
    }
    auto image = env.resources.get<image::RgbaImage>(*number);
    if (!image) {
      return std::unexpected(image.error());
    }
    auto encoded = image::encode_png(**image);
    if (!encoded) {
      return std::unexpected(encoded.error());
    }
    png = std::move(*encoded);
  } else {
    const auto& product = env.app.context().tray_icon.png;
    png.assign(product.begin(), product.end());
  }
  auto shown = tray.set_icon(png);
  if (!shown) {
    return std::unexpected(shown.error());
  }
  return nlohmann::json(nullptr);
}

// Applies an optional text argument with `set`; null stands for the empty text.
template <class Set>
runtime::Outcome apply_text(const runtime::CommandCall& call, std::string_view key, Set set) {
  auto text = runtime::optional_arg<std::string>(call, key);
  if (!text) {
    return std::unexpected(text.error());
  }
  set(text->value_or(""));
  return nlohmann::json(nullptr);
}

runtime::Outcome refuse_menu(const runtime::CommandCall& call) {
  auto menu = runtime::optional_arg<nlohmann::json>(call, "menu");
  if (!menu) {
    return std::unexpected(menu.error());
  }
  if (*menu) {
    return std::unexpected(kNoMenus);
  }
  return nlohmann::json(nullptr);
}

runtime::Outcome apply_directory(const runtime::CommandCall& call, gui::Tray& tray,
                                 std::string_view key) {
  auto dir = runtime::optional_arg<std::string>(call, key);
  if (!dir) {
    return std::unexpected(dir.error());
  }
  tray.set_icon_directory(std::move(*dir));
  return nlohmann::json(nullptr);
}

bool has_arg(const runtime::CommandCall& call, std::string_view key) {
  const auto& payload = std::get<nlohmann::json>(call.payload);
  return payload.contains(key);
}

// "new" shows the one icon again and applies the options given with their own argument names;
// an option that is absent leaves the icon's setting as it is, and unknown options are ignored.
runtime::Outcome new_tray(TrayEnv& env, const runtime::CommandCall& call) {
  auto options = runtime::optional_arg<nlohmann::json>(call, "options");
  if (!options) {
    return std::unexpected(options.error());
  }
  const nlohmann::json given = options->value_or(nlohmann::json::object());
  if (!given.is_object()) {
    return std::unexpected("invalid args `options` for command `new`: expected an object, found " +
                           given.dump());
  }
  const runtime::CommandCall option_call{call.command, given, call.window_label,
                                         call.webview_label};
  if (auto menu = refuse_menu(option_call); !menu) {
    return menu;
  }
  gui::Tray* tray = env.access.tray();
  if (tray == nullptr) {
    return std::unexpected("the status-area icon is not available");
  }
  runtime::Outcome applied = nlohmann::json(nullptr);
  if (applied && has_arg(option_call, "tempDirPath")) {
    applied = apply_directory(option_call, *tray, "tempDirPath");
  }
  if (applied && has_arg(option_call, "icon")) {
    applied = apply_icon(env, option_call, *tray, "icon");
  }
  if (applied && has_arg(option_call, "title")) {
    applied = apply_text(option_call, "title", [&](const std::string& t) { tray->set_title(t); });
  }
  if (applied && has_arg(option_call, "tooltip")) {
    applied =
        apply_text(option_call, "tooltip", [&](const std::string& t) { tray->set_tooltip(t); });
  }
  if (!applied) {
    return applied;
  }
  env.removed = false;
  tray->set_visible(true);
  return nlohmann::json(tray->id());
}

runtime::Outcome get_by_id(TrayEnv& env, const runtime::CommandCall& call) {
  auto id = runtime::required_arg<std::string>(call, "id");
  if (!id) {
    return std::unexpected(id.error());
  }
  gui::Tray* tray = present_tray(env);
  return tray != nullptr && tray->id() == *id ? nlohmann::json(*id) : nlohmann::json(nullptr);
}

runtime::Outcome remove_by_id(TrayEnv& env, const runtime::CommandCall& call) {
  auto tray = tray_arg(env, call);
  if (!tray) {
    return std::unexpected(tray.error());
  }
  (*tray)->set_visible(false);
  env.removed = true;
  return nlohmann::json(nullptr);
}

runtime::Outcome set_icon(TrayEnv& env, const runtime::CommandCall& call) {
  auto tray = tray_arg(env, call);
  if (!tray) {
    return std::unexpected(tray.error());
  }
  return apply_icon(env, call, **tray, "icon");
}

runtime::Outcome set_title(TrayEnv& env, const runtime::CommandCall& call) {
  auto tray = tray_arg(env, call);
  if (!tray) {
    return std::unexpected(tray.error());
  }
  return apply_text(call, "title", [&](const std::string& text) { (*tray)->set_title(text); });
}

runtime::Outcome set_tooltip(TrayEnv& env, const runtime::CommandCall& call) {
  auto tray = tray_arg(env, call);
  if (!tray) {
    return std::unexpected(tray.error());
  }
  return apply_text(call, "tooltip", [&](const std::string& text) { (*tray)->set_tooltip(text); });
}

runtime::Outcome set_visible(TrayEnv& env, const runtime::CommandCall& call) {
  auto tray = tray_arg(env, call);
  if (!tray) {
    return std::unexpected(tray.error());
  }
  auto visible = runtime::required_arg<bool>(call, "visible");
  if (!visible) {
    return std::unexpected(visible.error());
  }
  (*tray)->set_visible(*visible);
  return nlohmann::json(nullptr);
}

runtime::Outcome set_menu(TrayEnv& env, const runtime::CommandCall& call) {
  auto tray = tray_arg(env, call);
  if (!tray) {
    return std::unexpected(tray.error());
  }
  return refuse_menu(call);
}

// Template icons and the left-click menu exist only in other desktops' status areas; the flags
// are checked and have no effect here.
runtime::Outcome accept_flag(TrayEnv& env, const runtime::CommandCall& call, std::string_view key) {
  auto tray = tray_arg(env, call);
  if (!tray) {
    return std::unexpected(tray.error());
  }
  auto flag = runtime::required_arg<bool>(call, key);
  if (!flag) {
    return std::unexpected(flag.error());
  }
  return nlohmann::json(nullptr);
}

runtime::Outcome set_icon_as_template(TrayEnv& env, const runtime::CommandCall& call) {
  return accept_flag(env, call, "asTemplate");
}

runtime::Outcome set_icon_with_as_template(TrayEnv& env, const runtime::CommandCall& call) {
  auto checked = accept_flag(env, call, "asTemplate");
  if (!checked) {
    return checked;
  }
  return apply_icon(env, call, *env.access.tray(), "icon");
}

runtime::Outcome set_show_menu_on_left_click(TrayEnv& env, const runtime::CommandCall& call) {
  return accept_flag(env, call, "onLeft");
}

runtime::Outcome set_temp_dir_path(TrayEnv& env, const runtime::CommandCall& call) {
  auto tray = tray_arg(env, call);
  if (!tray) {
    return std::unexpected(tray.error());
  }
  return apply_directory(call, **tray, "path");
}

class TrayService final : public runtime::ResourceTableService {
 public:
  explicit TrayService(gui::WindowAccess& access) : access_(access) {
    const auto on_tray = runtime::synchronous<TrayEnv>([this](const runtime::AppHandle& app) {
      return TrayEnv{app, access_, *resources_, removed_};
    });
    const auto granted = runtime::Callers::main_window;
    commands_ = {
        {"get_by_id", granted, on_tray(get_by_id)},
        {"new", granted, on_tray(new_tray)},
        {"remove_by_id", granted, on_tray(remove_by_id)},
        {"set_icon", granted, on_tray(set_icon)},
        {"set_icon_as_template", granted, on_tray(set_icon_as_template)},
        {"set_icon_with_as_template", granted, on_tray(set_icon_with_as_template)},
        {"set_menu", granted, on_tray(set_menu)},
        {"set_show_menu_on_left_click", granted, on_tray(set_show_menu_on_left_click)},
        {"set_temp_dir_path", granted, on_tray(set_temp_dir_path)},
        {"set_title", granted, on_tray(set_title)},
        {"set_tooltip", granted, on_tray(set_tooltip)},
        {"set_visible", granted, on_tray(set_visible)},
    };
  }

  std::string_view name() const override { return "tray"; }
  std::span<const runtime::Command> commands() const override { return commands_; }

 private:
  std::vector<runtime::Command> commands_;
  gui::WindowAccess& access_;
  bool removed_ = false;  // main thread only, like the commands
};

}  // namespace

std::unique_ptr<runtime::Service> make_tray_service(gui::WindowAccess& access) {
  return std::make_unique<TrayService>(access);
}

}  // namespace larkpost::services::tray
