#include "services/menu/menu_service.h"

#include <vector>

namespace larkpost::services::menu {

namespace {

// Pages are granted every menu command, and none is handled: no page of this product uses a
// native menu.
class MenuService final : public runtime::Service {
 public:
  MenuService() {
    for (std::string_view name : {"append",
                                  "create_default",
                                  "get",
                                  "insert",
                                  "is_checked",
                                  "is_enabled",
                                  "items",
                                  "new",
                                  "popup",
                                  "prepend",
                                  "remove",
                                  "remove_at",
                                  "set_accelerator",
                                  "set_as_app_menu",
                                  "set_as_help_menu_for_nsapp",
                                  "set_as_window_menu",
                                  "set_as_windows_menu_for_nsapp",
                                  "set_checked",
                                  "set_enabled",
                                  "set_icon",
                                  "set_text",
                                  "text"}) {
      commands_.push_back({name, runtime::Callers::main_window, nullptr});
    }
  }

  std::string_view name() const override { return "menu"; }
  std::span<const runtime::Command> commands() const override { return commands_; }

 private:
  std::vector<runtime::Command> commands_;
};

}  // namespace

std::unique_ptr<runtime::Service> make_menu_service() {
  return std::make_unique<MenuService>();
}

}  // namespace larkpost::services::menu
