#include "core/support/child_processes.h"

#include <charconv>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace larkpost::support {

namespace {

// A thread's children list holds a few numbers; a process's stat line is well under this.
constexpr std::size_t kLargestFile = 64 * 1024;

std::string read_start(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text(kLargestFile, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// A process that has ended but not been waited for shows "Z" (or "X") after its name, which is
// in parentheses and may itself hold spaces and parentheses.
bool has_ended(const std::filesystem::path& proc, std::string_view pid) {
  const std::string stat = read_start(proc / pid / "stat");
  const auto name_end = stat.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= stat.size()) {
    return true;  // gone since the list was read
  }
  const char state = stat[name_end + 2];
  return state == 'Z' || state == 'X';
}

bool is_pid(std::string_view text) {
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0;
}

}  // namespace

std::size_t running_child_processes(const std::filesystem::path& proc) {
  std::size_t running = 0;
  std::error_code unreadable;
  for (const auto& task : std::filesystem::directory_iterator(proc / "self" / "task", unreadable)) {
    const std::string children = read_start(task.path() / "children");
    std::string_view rest = children;
    while (!rest.empty()) {
      const auto end = rest.find(' ');
      const std::string_view pid = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (is_pid(pid) && !has_ended(proc, pid)) {
        ++running;
      }
    }
  }
  return running;
}

}  // namespace larkpost::support
