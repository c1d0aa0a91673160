/*
 * Installs a deb or rpm by checking its signature, writing it to a private work directory and
 * running the package tool on that file with raised rights. Three routes are tried in order:
 * pkexec, sudo fed a password from a dialog, and sudo on the inherited streams. The first route
 * that exits with 0 ends the procedure. The staged file has to outlive all of them, since each
 * runs the same tool command.
 */
#include "core/update/install/package_install.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "core/support/os_error.h"
#include "core/support/process_start.h"
#include "core/support/program_lookup.h"
#include "core/update/install/password_text.h"
#include "core/update/install/secret_buffer.h"
#include "core/update/install/work_directory.h"

namespace larkpost::update::install {
namespace {

constexpr std::string_view kPasswordPrompt = "Enter your password to install the update:";

struct PackageFormat {
  std::string_view signature;
  std::size_t minimum_size;  // the package must be longer than this
  std::string_view file_name;
  std::string_view tool;
  std::string_view tool_option;
};

constexpr PackageFormat kDeb{std::string_view("!<arch>\ndebian-binary"), 20, "package.deb", "dpkg",
                             "-i"};
constexpr PackageFormat kRpm{std::string_view("\xED\xAB\xEE\xDB"), 96, "package.rpm", "rpm", "-U"};

bool matches(const PackageFormat& format, std::span<const std::byte> package) {
  const std::string_view bytes(reinterpret_cast<const char*>(package.data()), package.size());
  // The size test is strict. The deb signature is itself 21 bytes long, so the limit of 20 adds
  // nothing there; for rpm, with a 4-byte signature, a 96-byte package is refused and a 97-byte
  // one passes.
  return bytes.size() > format.minimum_size && bytes.starts_with(format.signature);
}

// Writes the package as a new file of its own (0600), refusing to follow or reuse anything
// already at `path`.
std::expected<void, std::string> write_package_file(const std::string& path,
                                                    std::span<const std::byte> package) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return std::unexpected(support::os_error_text(errno));
  }
  std::span<const std::byte> rest = package;
  while (!rest.empty()) {
    const ssize_t written = write(fd, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0) {
      // close may change errno, so the write's error is saved first.
      const int error = errno;
      close(fd);
      return std::unexpected(support::os_error_text(error));
    }
    rest = rest.subspan(static_cast<std::size_t>(written));
  }
  // Some file systems report a failed write only at close, so the file counts as written only once
  // close succeeds.
  if (close(fd) != 0) {
    return std::unexpected(support::os_error_text(errno));
  }
  return {};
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
  // A location that cannot hold the directory, or cannot take the whole file, is passed over for
  // the next one. The individual errors are dropped, and the caller reports one general message.
  for (const std::string& location : temporary_locations(environment)) {
    auto directory = WorkDirectory::create(location);
    if (!directory) {
      continue;
    }
    std::string file = directory->file(std::string(format.file_name));
    if (write_package_file(file, package)) {
      return StagedPackage{std::move(*directory), std::move(file)};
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

}  // namespace

std::expected<void, std::string> install_system_package(PackageKind kind,
                                                        std::span<const std::byte> package,
                                                        const InstallEnvironment& environment) {
  // Every kind but rpm is treated as deb here; install_update passes only these two.
  const PackageFormat& format = kind == PackageKind::rpm ? kRpm : kDeb;
  if (!matches(format, package)) {
    return std::unexpected("invalid updater binary format");
  }
  const std::optional<StagedPackage> staged = stage_package(format, package, environment);
  if (!staged) {
    return std::unexpected("failed to create temporary directory");
  }
  // For a deb this is "dpkg", "-i" and the staged path; pkexec and sudo take it as their own
  // arguments.
  const support::ProgramArguments tool_command{std::string(format.tool),
                                               std::string(format.tool_option), staged->file};
  const std::string path_env = support::search_path(environment.path);

  // Any failure moves on to sudo, whether pkexec is absent, the user declined or the tool itself
  // failed, so the tool may run more than once on the same file.
  if (succeeded(support::run_inherited("pkexec", tool_command, path_env))) {
    return {};
  }

  if (std::optional<SecretBuffer> password = ask_password(path_env)) {
    SecretBuffer input;
    input.append(password->view());
    // With -S sudo reads the password from standard input as a line, which the newline ends.
    input.append("\n");
    // Destroys the dialog's copy before sudo starts, leaving `input` as the one buffer here that
    // still holds the password.
    password.reset();
    support::ProgramArguments sudo_arguments{"-S"};
    sudo_arguments.insert(sudo_arguments.end(), tool_command.begin(), tool_command.end());
    const auto run = support::run_with_input("sudo", sudo_arguments, path_env, input.view());
    // A sudo that could not be run ends the installation, since the last resort needs the same
    // program. A nonzero status, as after a wrong password, falls through to it instead.
    if (!run) {
      return std::unexpected(run.error());
    }
    if (*run == 0) {
      return {};
    }
  }

  // Reached also when no dialog gave a password. Here sudo does its own asking, through the
  // streams it inherits.
  const auto last_resort = support::run_inherited("sudo", tool_command, path_env);
  if (!last_resort) {
    return std::unexpected(last_resort.error());
  }
  if (*last_resort != 0) {
    return std::unexpected("Failed to install package");
  }
  return {};
}

}  // namespace larkpost::update::install
