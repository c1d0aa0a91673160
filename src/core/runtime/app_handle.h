#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "core/runtime/runtime.h"

namespace larkpost::runtime {

class AppHandle;

// A window looked up by its label. Each request is queued for the main loop and returns at once;
// its outcome is dropped, so a request never fails from the caller's side.
class WindowHandle {
 public:
  WindowHandle(std::shared_ptr<Runtime> runtime, std::string label)
      : runtime_(std::move(runtime)), label_(std::move(label)) {}

  [[nodiscard]] const std::string& label() const { return label_; }
  void request(WindowRequest r) const { runtime_->post(label_, std::move(r)); }

 private:
  std::shared_ptr<Runtime> runtime_;
  std::string label_;
};

// The shared, cloneable reference to the running application. Copies are cheap and may be used
// from any thread.
class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<Runtime> runtime) : runtime_(std::move(runtime)) {}

  [[nodiscard]] const Context& context() const { return runtime_->context(); }
  [[nodiscard]] const ConfigRecord& config() const { return runtime_->context().config; }

  // The window with this label, or nothing when it does not exist (yet or any more).
  [[nodiscard]] std::optional<WindowHandle> window(std::string_view label) const;

  void spawn(TaskFailed failed, std::function<void()> task) const {
    runtime_->spawn(std::move(failed), std::move(task));
  }

  template <class T>
  void manage(std::shared_ptr<T> value) const {
    runtime_->put_state(typeid(T), std::move(value));
  }
  template <class T>
  [[nodiscard]] std::shared_ptr<T> state() const {
    return std::static_pointer_cast<T>(runtime_->get_state(typeid(T)));
  }

 private:
  std::shared_ptr<Runtime> runtime_;
};

}  // namespace larkpost::runtime
