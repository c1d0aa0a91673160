#include "services/shell/shell_service.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime/command_args.h"
#include "core/support/program_lookup.h"
#include "embed/larkpost_open_links_script.h"
#include "services/shell/program_names.h"
#include "services/shell/wsl_detection.h"

namespace larkpost::services::shell {

namespace {

// The link-interception page script (open-links.js), final as it is: it runs at document start in
// the top-level frame and needs the bridge object.
std::string_view open_links_page_script() {
  return {reinterpret_cast<const char*>(larkpost_open_links_script),
          larkpost_open_links_script_size};
}

class ShellService final : public runtime::Service {
 public:
  explicit ShellService(std::function<OpenEnvironment()> environment)
      : environment_(std::move(environment)) {
    commands_ = {
        {"open", runtime::Callers::main_window,
         [this](const runtime::AppHandle&, const runtime::CommandCall& call,
                const runtime::Reply& reply) { open(call, reply); }},
    };
  }

  std::string_view name() const override { return "shell"; }
  std::span<const runtime::Command> commands() const override { return commands_; }

  std::string page_script() const override { return std::string(open_links_page_script()); }

 private:
  // Arguments are decoded before the target is looked at, so an unknown `with` is an argument
  // error even for a target outside the scope.
  void open(const runtime::CommandCall& call, const runtime::Reply& reply) const {
    auto path = runtime::required_arg<std::string>(call, "path");
    if (!path) {
      reply.error(path.error());
      return;
    }
    auto with = runtime::optional_arg<std::string>(call, "with");
    if (!with) {
      reply.error(with.error());
      return;
    }
    std::optional<std::string> program;
    if (*with) {
      auto named = program_for_name(**with);
      if (!named) {
        reply.error("invalid args `with` for command `open`: " + named.error());
        return;
      }
      program = std::move(*named);
    }
    auto opened = open_target(*path, program, environment_());
    if (opened) {
      reply.ok(nullptr);
    } else {
      reply.error(opened.error());
    }
  }

  const std::function<OpenEnvironment()> environment_;
  std::vector<runtime::Command> commands_;
};

}  // namespace

std::unique_ptr<runtime::Service> make_shell_service(OpenEnvironment env) {
  return std::make_unique<ShellService>([env = std::move(env)] { return env; });
}

std::unique_ptr<runtime::Service> make_shell_service() {
  return std::make_unique<ShellService>([] {
    return OpenEnvironment{support::executable_search_path(), running_under_wsl};
  });
}

}  // namespace larkpost::services::shell
