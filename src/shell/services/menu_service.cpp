/*
 * Registers the name "menu" with the inherited handle, which declines calls, so the bridge answers
 * "not found".
 */
#include "shell/services/menu_service.h"

namespace larkpost::shell {

namespace {

class MenuService final : public Service {
 public:
  std::string_view name() const override { return "menu"; }
};

}  // namespace

std::unique_ptr<Service> make_menu_service() {
  return std::make_unique<MenuService>();
}

}  // namespace larkpost::shell
