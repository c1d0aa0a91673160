#include "core/runtime/task_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace larkpost::runtime {
namespace {

// Long enough for a loaded machine; a runner that never starts a task fails here instead of
// hanging the test until CTest's own time limit.
constexpr auto kDeadline = std::chrono::seconds(10);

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
  // Each task waits for the other, which only a second thread can let in; a task left alone
  // gives up at the deadline, so a runner with one thread does not keep it forever.
  auto task = [meeting] {
    std::unique_lock lock(meeting->mutex);
    meeting->arrived.push_back(std::this_thread::get_id());
    meeting->changed.notify_all();
    meeting->changed.wait_for(lock, kDeadline, [&] { return meeting->arrived.size() >= 2; });
  };
  runner->spawn([](std::string) {}, task);
  runner->spawn([](std::string) {}, task);

  std::unique_lock lock(meeting->mutex);
  ASSERT_TRUE(
      meeting->changed.wait_for(lock, kDeadline, [&] { return meeting->arrived.size() == 2; }))
      << meeting->arrived.size() << " of the two tasks started in parallel";
  EXPECT_NE(meeting->arrived[0], std::this_thread::get_id());
  EXPECT_NE(meeting->arrived[1], std::this_thread::get_id());
  EXPECT_NE(meeting->arrived[0], meeting->arrived[1]);
}

TEST(TaskRunner, ReportsWhatATaskThrowsAsItsFailureAndRunsOn) {
  auto* runner = new TaskRunner(1);
  struct Outcome {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> failures;
    bool after = false;
  };
  auto outcome = std::make_shared<Outcome>();
  const auto failed = [outcome](std::string text) {
    std::lock_guard lock(outcome->mutex);
    outcome->failures.push_back(std::move(text));
  };
  runner->spawn(failed, [] { throw std::runtime_error("no more room"); });
  runner->spawn(failed, [] { throw 7; });
  // A failure path that throws is dropped with what it reports.
  runner->spawn([](std::string) { throw std::bad_alloc(); }, [] { throw std::logic_error("x"); });
  // The one thread survived all three and runs what comes next.
  runner->spawn(failed, [outcome] {
    std::lock_guard lock(outcome->mutex);
    outcome->after = true;
    outcome->changed.notify_all();
  });

  std::unique_lock lock(outcome->mutex);
  outcome->changed.wait(lock, [&] { return outcome->after; });
  EXPECT_EQ(outcome->failures, (std::vector<std::string>{"task failed: no more room",
                                                         "task failed: unknown exception"}));
}

}  // namespace
}  // namespace larkpost::runtime
