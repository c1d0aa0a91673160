#include "shell/task_runner.h"

#include <gtest/gtest.h>

#include <future>
#include <set>
#include <thread>

namespace larkpost::shell {
namespace {

TEST(TaskRunner, RunsEveryTaskOffTheCallingThreadAndInParallel) {
  // Leaked like the application's own runner: its threads outlive any owner.
  auto* runner = new TaskRunner(2);
  std::promise<void> both_running;
  std::atomic<int> started = 0;
  std::promise<std::thread::id> first, second;
  auto blocker = both_running.get_future().share();
  runner->spawn([&] {
    first.set_value(std::this_thread::get_id());
    if (++started == 2)
      both_running.set_value();
    blocker.wait();
  });
  runner->spawn([&] {
    second.set_value(std::this_thread::get_id());
    if (++started == 2)
      both_running.set_value();
    blocker.wait();
  });
  const auto a = first.get_future().get();
  const auto b = second.get_future().get();
  blocker.wait();  // would hang if the second task waited for the first
  EXPECT_NE(a, std::this_thread::get_id());
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace larkpost::shell
