#include "startup/context_thread.h"

#include <pthread.h>

#include <optional>

#include "core/support/os_error.h"

namespace larkpost::startup {

namespace {

struct Job {
  std::function<runtime::Context()> build;
  std::optional<runtime::Context> result;
};

void* run(void* data) {
  auto* job = static_cast<Job*>(data);
  job->result = job->build();
  return nullptr;
}

}  // namespace

std::expected<runtime::Context, std::string> build_on_thread(
    std::function<runtime::Context()> build, std::size_t stack_size) {
  // std::thread cannot choose its stack size, so this one thread is a pthread.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, stack_size);
  Job job{std::move(build), std::nullopt};
  pthread_t thread;
  if (error == 0) {
    error = pthread_create(&thread, &attributes, run, &job);
  }
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    return std::unexpected(std::string("failed to spawn the context-building thread with an ") +
                           std::to_string(stack_size / (1024 * 1024)) +
                           " MiB stack: " + support::os_error_text(error));
  }
  pthread_join(thread, nullptr);
  return std::move(*job.result);
}

}  // namespace larkpost::startup
