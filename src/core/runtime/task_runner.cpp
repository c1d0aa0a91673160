#include "core/runtime/task_runner.h"

#include <thread>

namespace larkpost::runtime {

void TaskRunner::spawn(TaskFailed failed, std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(task), std::move(failed)});
    if (idle_ < queue_.size() && started_ < size_) {
      ++started_;
      std::thread([this] { work(); }).detach();
    }
  }
  ready_.notify_one();
}

void TaskRunner::work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      ready_.wait(lock, [this] { return !queue_.empty(); });
      --idle_;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    run_task(task.run, task.failed);
  }
}

}  // namespace larkpost::runtime
