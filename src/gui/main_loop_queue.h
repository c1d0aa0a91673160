#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace larkpost::gui {

// Work handed to the main thread from any thread. Items run on the default GLib main context in
// the order they were queued.
class MainLoopQueue {
 public:
  void post(std::function<void()> work);

 private:
  static int drain(void* self);

  std::mutex mutex_;
  std::deque<std::function<void()>> items_;
  bool scheduled_ = false;
};

}  // namespace larkpost::gui
