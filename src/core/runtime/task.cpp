#include "core/runtime/task.h"

#include <exception>

namespace larkpost::runtime {

void run_caught(const std::function<void()>& work, const TaskFailed& failed) noexcept {
  std::exception_ptr thrown;
  try {
    work();
    return;
  } catch (...) {
    thrown = std::current_exception();
  }
  // Reading the text and reporting it may throw too (std::bad_alloc), and the failure path is the
  // last place the failure could go.
  try {
    std::string text = "unknown exception";
    try {
      std::rethrow_exception(thrown);
    } catch (const std::exception& error) {
      text = error.what();
    } catch (...) {
    }
    failed(std::move(text));
  } catch (...) {
  }
}

void run_task(const std::function<void()>& task, const TaskFailed& failed) noexcept {
  run_caught(task, [&failed](std::string text) { failed("task failed: " + text); });
}

}  // namespace larkpost::runtime
