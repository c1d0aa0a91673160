#include "core/update/install/package_install.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/support/process_start.h"
#include "core/support/program_lookup.h"
#include "core/update/install/password_text.h"
#include "core/update/install/privileged_install.h"
#include "core/update/install/secret_buffer.h"
#include "core/update/install/work_directory.h"

namespace larkpost::update::install {
namespace {

constexpr std::string_view kPasswordPrompt = "Enter your password to install the update:";

struct PackageFormat {
  std::string_view signature;
  std::size_t minimum_size;  // the package must be longer than this
  std::string_view file_name;
};

constexpr PackageFormat kDeb{std::string_view("!<arch>\ndebian-binary"), 20, "package.deb"};
constexpr PackageFormat kRpm{std::string_view("\xED\xAB\xEE\xDB"), 96, "package.rpm"};

// The most of the privileged step's standard error that is kept: its one line when it refuses.
constexpr std::size_t kKeptStepErrors = 4096;

bool matches(const PackageFormat& format, std::span<const std::byte> package) {
  const std::string_view bytes(reinterpret_cast<const char*>(package.data()), package.size());
  // The size test is strict. The deb signature is itself 21 bytes long, so the limit of 20 adds
  // nothing there; for rpm, with a 4-byte signature, a 96-byte package is refused and a 97-byte
  // one passes.
  return bytes.size() > format.minimum_size && bytes.starts_with(format.signature);
}

// Ties the package file to the directory that holds it: the path in `file` is of use only while
// `directory` is alive.
struct StagedPackage {
  WorkDirectory directory;
  std::string file;
};

std::optional<StagedPackage> stage_package(const PackageFormat& format,
                                           std::span<const std::byte> package,
                                           const InstallEnvironment& environment) {
  for (const std::string& location : temporary_locations(environment)) {
    auto directory = WorkDirectory::create(location);
    if (!directory) {
      continue;
    }
    if (auto file = directory->write_new_file(std::string(format.file_name), package)) {
      return StagedPackage{std::move(*directory), std::move(*file)};
    }
  }
  return std::nullopt;
}

// False both when the program could not be run and when it exited with a nonzero status.
bool succeeded(const std::expected<support::ExitStatus, std::string>& run) {
  return run && *run == 0;
}

// Asks the user for the password with zenity, else kdialog. std::nullopt when neither dialog
// ran and exited with status 0.
std::optional<SecretBuffer> ask_password(std::string_view path_env) {
  const support::ProgramArguments zenity_arguments{"--password", "--title=Authentication Required",
                                                   "--text=" + std::string(kPasswordPrompt)};
  const support::ProgramArguments kdialog_arguments{"--password", std::string(kPasswordPrompt)};
  for (const auto& [dialog, arguments] :
       {std::pair{"zenity", zenity_arguments}, std::pair{"kdialog", kdialog_arguments}}) {
    // Each dialog gets its own buffer, so output from a failed zenity cannot end up in front of
    // kdialog's password.
    SecretBuffer output;
    const auto run = support::run_capturing_output(
        dialog, arguments, path_env, [&output](std::string_view chunk) { output.append(chunk); });
    if (succeeded(run)) {
      // The first dialog to exit with 0 settles the answer. A cancelled zenity exits with another
      // status, so kdialog is then tried.
      return password_from_dialog_output(output.view());
    }
  }
  return std::nullopt;
}

// The last line the step wrote, which is its message when it refuses.
std::string last_line(std::string_view text) {
  while (text.ends_with('\n')) {
    text.remove_suffix(1);
  }
  const std::size_t start = text.rfind('\n');
  return std::string(start == std::string_view::npos ? text : text.substr(start + 1));
}

// How one run of the privileged step (through pkexec or sudo) ends the install: installed, or
// refused with the step's message; std::nullopt when the chain goes on to its next way.
std::optional<std::expected<void, std::string>> step_outcome(
    const std::expected<support::ExitStatus, std::string>& run,
    const support::ErrorOutput& errors) {
  if (!run || !*run) {
    return std::nullopt;
  }
  if (**run == kStepInstalled) {
    return std::expected<void, std::string>();
  }
  if (**run == kStepRefused) {
    const std::string message = last_line(errors.text);
    return std::unexpected(message.empty() ? "the privileged install step refused the package"
                                           : message);
  }
  return std::nullopt;
}

}  // namespace

bool has_package_format(PackageKind kind, std::span<const std::byte> package) {
  return matches(kind == PackageKind::rpm ? kRpm : kDeb, package);
}

std::expected<void, std::string> install_system_package(PackageKind kind, const ReleaseClaim& claim,
                                                        std::span<const std::byte> package,
                                                        const InstallEnvironment& environment) {
  const PackageFormat& format = kind == PackageKind::rpm ? kRpm : kDeb;
  if (!matches(format, package)) {
    return std::unexpected("invalid updater binary format");
  }
  const std::optional<StagedPackage> staged = stage_package(format, package, environment);
  if (!staged) {
    return std::unexpected("failed to create temporary directory");
  }
  // Everything that runs as root is named by its absolute path.
  support::ProgramArguments step_command{environment.privileged_step};
  // pkexec starts the step in root's home directory, so a relative TMPDIR would name nothing.
  std::error_code no_directory;
  std::string package_file = std::filesystem::absolute(staged->file, no_directory).string();
  if (no_directory) {
    package_file = staged->file;
  }
  const auto step_arguments = privileged_arguments(PrivilegedRequest{kind, claim, package_file});
  step_command.insert(step_command.end(), step_arguments.begin(), step_arguments.end());
  const std::string path_env = support::search_path(environment.path);

  support::ErrorOutput errors{kKeptStepErrors, {}};
  if (auto ended = step_outcome(
          support::run_inherited(environment.pkexec, step_command, path_env, &errors), errors)) {
    return *ended;
  }

  if (std::optional<SecretBuffer> password = ask_password(path_env)) {
    SecretBuffer input;
    input.append(password->view());
    input.append("\n");
    password.reset();
    support::ProgramArguments sudo_arguments{"-S"};
    sudo_arguments.insert(sudo_arguments.end(), step_command.begin(), step_command.end());
    const auto run =
        support::run_with_input(environment.sudo, sudo_arguments, path_env, input.view(), &errors);
    if (!run) {
      return std::unexpected(run.error());
    }
    if (auto ended = step_outcome(run, errors)) {
      return *ended;
    }
  }

  const auto last_resort =
      support::run_inherited(environment.sudo, step_command, path_env, &errors);
  if (!last_resort) {
    return std::unexpected(last_resort.error());
  }
  if (auto ended = step_outcome(last_resort, errors)) {
    return *ended;
  }
  return std::unexpected("Failed to install package");
}

}  // namespace larkpost::update::install
