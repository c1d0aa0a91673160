#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "core/runtime/task.h"

namespace larkpost::runtime {

// A fixed pool of worker threads for the application's tasks. Threads start with the first task,
// so start-up pays nothing for them. The pool is never torn down: tasks still running when the
// process ends are abandoned, which is what an exiting application wants.
class TaskRunner {
 public:
  explicit TaskRunner(std::size_t threads) : size_(threads) {}
  TaskRunner(const TaskRunner&) = delete;
  TaskRunner& operator=(const TaskRunner&) = delete;

  void spawn(TaskFailed failed, std::function<void()> task);

 private:
  struct Task {
    std::function<void()> run;
    TaskFailed failed;
  };

  void work();

  std::size_t size_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> queue_;
  std::size_t started_ = 0;
  std::size_t idle_ = 0;
};

}  // namespace larkpost::runtime
