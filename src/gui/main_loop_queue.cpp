#include "gui/main_loop_queue.h"

#include <utility>

#include <glib.h>

namespace larkpost::gui {

void MainLoopQueue::post(std::function<void()> work) {
  bool schedule = false;
  {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(work));
    schedule = !std::exchange(scheduled_, true);
  }
  // An idle source, never a direct call: the work must run on the main loop's thread even when
  // the caller is the main thread itself or the loop is not running yet.
  if (schedule) {
    g_idle_add_full(G_PRIORITY_DEFAULT, &MainLoopQueue::drain, this, nullptr);
  }
}

// One source drains everything queued so far, so items keep their order even when several
// threads post at once.
int MainLoopQueue::drain(void* self) {
  auto* queue = static_cast<MainLoopQueue*>(self);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(queue->mutex_);
    batch.swap(queue->items_);
    queue->scheduled_ = false;
  }
  for (auto& work : batch) {
    work();
  }
  return G_SOURCE_REMOVE;
}

}  // namespace larkpost::gui
