#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "core/runtime/context.h"
#include "core/runtime/task.h"
#include "core/runtime/window_request.h"

namespace larkpost::runtime {

// The name and major version of the runtime the program is built on, as the user agent and the app
// service's "shell_version" name it.
inline constexpr const char* kRuntimeName = "Perch";
inline constexpr const char* kRuntimeVersion = "2.0.0";

// What the running application offers the services. The GTK runtime (gui/gtk_runtime.h) implements
// it; tests implement it with a recording fake. Every member may be called from any thread.
class Runtime {
 public:
  virtual ~Runtime() = default;

  [[nodiscard]] virtual const Context& context() const = 0;

  // True while a window with this label exists.
  [[nodiscard]] virtual bool has_window(std::string_view label) const = 0;

  // Queues a request for the window labelled `label` on the main loop and returns at once.
  virtual void post(std::string label, WindowRequest request) = 0;

  // Runs `task` on a task-runner thread. Nobody waits for it; the process may end while it runs.
  // What it throws is reported through `failed` (run_task).
  virtual void spawn(TaskFailed failed, std::function<void()> task) = 0;

  // Application-managed state, one value per type, shared by every clone of the handle.
  virtual void put_state(std::type_index type, std::shared_ptr<void> value) = 0;
  [[nodiscard]] virtual std::shared_ptr<void> get_state(std::type_index type) const = 0;
};

}  // namespace larkpost::runtime
