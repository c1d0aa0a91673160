#include "core/runtime/task_runner.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace larkpost::runtime {
namespace {

TEST(TaskRunner, RunsEveryTaskOffTheCallingThreadAndInParallel) {
  // Leaked like the application's own runner: its threads outlive any owner.
  auto* runner = new TaskRunner(2);
  // Shared by the test and both tasks: a task may still be on its way out of the meeting after
  // the test has seen both arrive and returned, so no task may touch the test's own objects.
  struct Meeting {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread::id> arrived;
  };
  auto meeting = std::make_shared<Meeting>();
  // Each task waits for the other, which only a second thread can let in.
  auto task = [meeting] {
    std::unique_lock lock(meeting->mutex);
    meeting->arrived.push_back(std::this_thread::get_id());
    meeting->changed.notify_all();
    meeting->changed.wait(lock, [&] { return meeting->arrived.size() == 2; });
  };
  runner->spawn(task);
  runner->spawn(task);

  std::unique_lock lock(meeting->mutex);
  meeting->changed.wait(lock, [&] { return meeting->arrived.size() == 2; });
  EXPECT_NE(meeting->arrived[0], std::this_thread::get_id());
  EXPECT_NE(meeting->arrived[1], std::this_thread::get_id());
  EXPECT_NE(meeting->arrived[0], meeting->arrived[1]);
}

}  // namespace
}  // namespace larkpost::runtime
