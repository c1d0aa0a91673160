#pragma once

#include <functional>
#include <string>

namespace larkpost::runtime {

// How a task's failure is reported: a page command's task answers its call with the text, the
// background update writes its one line, a notification send drops it.
using TaskFailed = std::function<void(std::string)>;

// Runs `work` and hands the text of what it throws ("unknown exception" for what is no
// std::exception) to `failed`. Nothing leaves it: a failure path that throws is dropped. Work
// that must not end the process with an exception, a task or a GLib callback, runs through it.
void run_caught(const std::function<void()>& work, const TaskFailed& failed) noexcept;

// A task's run: what it throws reaches `failed` as "task failed: {}", the exception's text.
void run_task(const std::function<void()>& task, const TaskFailed& failed) noexcept;

}  // namespace larkpost::runtime
