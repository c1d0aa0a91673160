#include "services/path/path_service.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "core/runtime/command_args.h"
#include "services/path/path_ops.h"

namespace larkpost::services::path {

namespace {

struct PathEnv {
  const runtime::AppHandle& app;
  const PathEnvironment& process;
};

using Parts = std::vector<std::string>;

// Applies `op` to the call's "path" argument.
template <class Op>
runtime::Outcome on_path(const runtime::CommandCall& call, Op op) {
  auto path = runtime::required_arg<std::string>(call, "path");
  if (!path) {
    return std::unexpected(path.error());
  }
  return nlohmann::json(op(*path));
}

runtime::Outcome basename(PathEnv&, const runtime::CommandCall& call) {
  auto path = runtime::required_arg<std::string>(call, "path");
  if (!path) {
    return std::unexpected(path.error());
  }
  auto ext = runtime::optional_arg<std::string>(call, "ext");
  if (!ext) {
    return std::unexpected(ext.error());
  }
  return nlohmann::json(path::basename(*path, ext->value_or("")));
}

runtime::Outcome dirname(PathEnv&, const runtime::CommandCall& call) {
  return on_path(call, [](const std::string& p) { return path::dirname(p); });
}

runtime::Outcome extname(PathEnv&, const runtime::CommandCall& call) {
  return on_path(call, [](const std::string& p) { return path::extname(p); });
}

runtime::Outcome is_absolute(PathEnv&, const runtime::CommandCall& call) {
  return on_path(call, [](const std::string& p) { return path::is_absolute(p); });
}

runtime::Outcome normalize(PathEnv&, const runtime::CommandCall& call) {
  return on_path(call, [](const std::string& p) { return path::normalize(p); });
}

runtime::Outcome join(PathEnv&, const runtime::CommandCall& call) {
  auto parts = runtime::required_arg<Parts>(call, "paths");
  if (!parts) {
    return std::unexpected(parts.error());
  }
  return nlohmann::json(path::join(*parts));
}

runtime::Outcome resolve(PathEnv& env, const runtime::CommandCall& call) {
  auto parts = runtime::required_arg<Parts>(call, "paths");
  if (!parts) {
    return std::unexpected(parts.error());
  }
  auto cwd = env.process.working_directory();
  if (!cwd) {
    return std::unexpected(cwd.error());
  }
  return nlohmann::json(path::resolve(*cwd, *parts));
}

runtime::Outcome resolve_directory(PathEnv& env, const runtime::CommandCall& call) {
  auto number = runtime::whole_number_arg<std::uint64_t>(call, "directory");
  if (!number) {
    return std::unexpected(number.error());
  }
  auto directory = base_directory_from_number(*number);
  if (!directory) {
    return std::unexpected("invalid args `directory` for command `" + call.command +
                           "`: unknown base directory " + std::to_string(*number));
  }
  auto path = runtime::required_arg<std::string>(call, "path");
  if (!path) {
    return std::unexpected(path.error());
  }
  auto base = base_directory_path(*directory, env.app.config().identifier, env.process.env);
  if (!base) {
    return std::unexpected(base.error());
  }
  return nlohmann::json(path::join({*base, *path}));
}

class PathService final : public runtime::Service {
 public:
  explicit PathService(PathEnvironment environment) : environment_(std::move(environment)) {
    const auto on_path = runtime::synchronous<PathEnv>([this](const runtime::AppHandle& app) {
      return PathEnv{app, environment_};
    });
    const auto granted = runtime::Callers::main_window;
    commands_ = {
        {"basename", granted, on_path(basename)},
        {"dirname", granted, on_path(dirname)},
        {"extname", granted, on_path(extname)},
        {"is_absolute", granted, on_path(is_absolute)},
        {"join", granted, on_path(join)},
        {"normalize", granted, on_path(normalize)},
        {"resolve", granted, on_path(resolve)},
        {"resolve_directory", granted, on_path(resolve_directory)},
    };
  }

  std::string_view name() const override { return "path"; }
  std::span<const runtime::Command> commands() const override { return commands_; }

 private:
  std::vector<runtime::Command> commands_;
  const PathEnvironment environment_;
};

}  // namespace

PathEnvironment process_path_environment() {
  return {
      .env = support::process_environment(),
      .working_directory = []() -> std::expected<std::string, std::string> {
        std::error_code error;
        auto cwd = std::filesystem::current_path(error);
        if (error) {
          return std::unexpected("the working directory is not known: " + error.message());
        }
        return cwd.string();
      },
  };
}

std::unique_ptr<runtime::Service> make_path_service(PathEnvironment environment) {
  return std::make_unique<PathService>(std::move(environment));
}

}  // namespace larkpost::services::path
