/*
 * Derives both names by character replacement: "com.example.my-app" gives
 * "com.example.my-app.SingleInstance" and "/com/example/my_app/SingleInstance".
 */
#include "core/instance/bus_names.h"

#include <algorithm>

namespace larkpost::instance {

BusNames bus_names_for(std::string_view identifier) {
  std::string bus_name = std::string(identifier) + ".SingleInstance";
  std::string path = bus_name;
  std::ranges::replace(path, '.', '/');
  // D-Bus allows hyphens in bus names but not in object paths.
  std::ranges::replace(path, '-', '_');
  if (!path.starts_with('/')) {
    path.insert(path.begin(), '/');
  }
  return {std::move(bus_name), std::move(path)};
}

}  // namespace larkpost::instance
