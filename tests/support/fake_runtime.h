#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime/app_handle.h"
#include "core/runtime/runtime.h"

namespace larkpost::testing {

// A Runtime that records what it is asked instead of driving GTK. Tasks run at once on the
// calling thread unless `defer_tasks` is set.
class FakeRuntime : public runtime::Runtime {
 public:
  runtime::Context ctx;
  std::set<std::string, std::less<>> windows;
  std::vector<std::pair<std::string, runtime::WindowRequest>> requests;
  std::vector<std::function<void()>> deferred;
  bool defer_tasks = false;
  int spawned = 0;
  std::map<std::type_index, std::shared_ptr<void>> state;

  const runtime::Context& context() const override { return ctx; }
  bool has_window(std::string_view label) const override { return windows.contains(label); }
  void post(std::string label, runtime::WindowRequest request) override {
    std::lock_guard lock(mutex_);
    requests.emplace_back(std::move(label), std::move(request));
  }
  void spawn(runtime::TaskFailed failed, std::function<void()> task) override {
    ++spawned;
    auto run = [task = std::move(task), failed = std::move(failed)] {
      runtime::run_task(task, failed);
    };
    if (defer_tasks) {
      deferred.push_back(std::move(run));
    } else {
      run();
    }
  }
  void put_state(std::type_index type, std::shared_ptr<void> value) override {
    state[type] = std::move(value);
  }
  std::shared_ptr<void> get_state(std::type_index type) const override {
    auto found = state.find(type);
    return found == state.end() ? nullptr : found->second;
  }

 private:
  std::mutex mutex_;
};

// A fake runtime and a handle to it.
struct FakeApp {
  std::shared_ptr<FakeRuntime> runtime = std::make_shared<FakeRuntime>();
  runtime::AppHandle handle{runtime};
};

}  // namespace larkpost::testing
