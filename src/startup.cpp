#include "startup.h"

#include "app_context.h"
#include "background_update.h"
#include "context_thread.h"
#include "fatal.h"
#include "shell/shell.h"

namespace larkpost {

void present_main_window(const shell::AppHandle& app) {
  auto window = app.window("main");
  if (!window) {
    return;
  }
  // Keep-above on then off raises the window over the others and leaves it ordinary.
  window->request(shell::request::Center{});
  window->request(shell::request::Show{});
  window->request(shell::request::Unminimize{});
  window->request(shell::request::Focus{});
  window->request(shell::request::KeepAbove{true});
  window->request(shell::request::KeepAbove{false});
}

void setup(const shell::AppHandle& app) {
  present_main_window(app);
  start_background_update(app);
}

void run_application(int, char**) {
  shell::ShellBuilder builder;
  builder.setup(setup);

  auto context = build_on_thread(build_app_context);
  if (!context) {
    fatal(context.error());
  }
  auto shell = std::move(builder).build(std::move(*context));
  if (!shell) {
    fatal("error while building Larkpost: " + shell.error());
  }
  shell->run();
}

}  // namespace larkpost
