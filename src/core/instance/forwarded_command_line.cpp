/*
 * Prepares what a later launch sends over the bus, where strings must be UTF-8. Arguments are
 * repaired one by one, so their count and order stay the same, while an unusable directory becomes
 * empty.
 */
#include "core/instance/forwarded_command_line.h"

#include <glib.h>
#include <unistd.h>

#include <cstdlib>

namespace larkpost::instance {

std::vector<std::string> command_line(int argc, char** argv) {
  return {argv, argv + argc};
}

std::vector<std::string> forwarded_arguments(const std::vector<std::string>& raw) {
  std::vector<std::string> arguments;
  arguments.reserve(raw.size());
  for (const std::string& argument : raw) {
    if (g_utf8_validate(argument.data(), static_cast<gssize>(argument.size()), nullptr)) {
      arguments.push_back(argument);
      continue;
    }
    // The repaired copy belongs to GLib's allocator, so it is copied into the vector and then
    // freed with g_free.
    gchar* valid = g_utf8_make_valid(argument.data(), static_cast<gssize>(argument.size()));
    arguments.emplace_back(valid);
    g_free(valid);
  }
  return arguments;
}

std::string forwarded_working_directory() {
  // Not g_get_current_dir: it answers "/" for a directory that has gone.
  char* directory = getcwd(nullptr, 0);
  if (directory == nullptr) {
    return {};
  }
  // A path is not repaired, because replaced bytes would name a different directory.
  std::string text = g_utf8_validate(directory, -1, nullptr) ? directory : "";
  std::free(directory);
  return text;
}

}  // namespace larkpost::instance
