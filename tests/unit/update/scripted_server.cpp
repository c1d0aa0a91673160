/*
 * Starts a Python server as a child process and controls it over two pipes, one for each
 * direction. The constructor waits for a first line of JSON holding the ports, so the server can
 * be used as soon as construction finishes. After that each command is one line out and one line
 * back, in strict turn. Closing the command pipe ends the child.
 */
#include "scripted_server.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace larkpost::update::testing {

namespace {

// Returns the line without its newline; at end of input it returns what was read so far, possibly
// nothing.
std::string read_line(std::FILE* in) {
  std::string line;
  for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in)) {
    line += static_cast<char>(c);
  }
  return line;
}

}  // namespace

ScriptedServer::ScriptedServer(std::optional<std::string> tls_dir) {
  int to_child[2];
  int from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> args = {"/usr/bin/python3",
                                   LARKPOST_SOURCE_DIR "/tests/unit/update/scripted_server.py"};
  if (tls_dir) {
    args.push_back("--tls-dir");
    args.push_back(*tls_dir);
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    // The child must drop its copy of the write end, or its own standard input would never reach
    // end of file when the parent closes.
    close(to_child[1]);
    close(from_child[0]);
    std::vector<char*> argv;
    for (auto& arg : args)
      argv.push_back(arg.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached when execv fails. _exit skips the exit handlers and stream flushing that belong to
    // the parent.
    _exit(127);
  }
  // With the parent's copy of the child's output end closed, a child that dies early shows up
  // below as end of input, not as an endless wait.
  close(to_child[0]);
  close(from_child[1]);
  to_server_ = fdopen(to_child[1], "w");
  from_server_ = fdopen(from_child[0], "r");
  const std::string ports = read_line(from_server_);
  if (ports.empty()) {
    throw std::runtime_error("the scripted server did not start");
  }
  ports_ = nlohmann::json::parse(ports);
}

ScriptedServer::~ScriptedServer() {
  // This has to come before waitpid, which would otherwise wait for a server still reading
  // commands.
  std::fclose(to_server_);  // the server ends when its input closes
  std::fclose(from_server_);
  int status = 0;
  waitpid(pid_, &status, 0);
}

std::string ScriptedServer::http_url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(http_port()) + path;
}

std::string ScriptedServer::https_url(const std::string& path) const {
  return "https://localhost:" + std::to_string(https_port()) + path;
}

void ScriptedServer::route(const std::string& path, const std::vector<nlohmann::json>& responses) {
  command({{"cmd", "route"}, {"path", path}, {"responses", responses}});
}

nlohmann::json ScriptedServer::requests() {
  return command({{"cmd", "log"}})["requests"];
}

void ScriptedServer::reset() {
  command({{"cmd", "reset"}});
}

nlohmann::json ScriptedServer::command(const nlohmann::json& request) {
  // dump() without indentation escapes newlines inside strings, so the added newline is the only
  // one and marks the end of the request.
  const std::string line = request.dump() + "\n";
  std::fputs(line.c_str(), to_server_);
  // Without the flush the request could stay in the buffer while the next line waits for its
  // answer.
  std::fflush(to_server_);
  // The reply is read even when the caller ignores it, which keeps later replies paired with their
  // commands.
  return nlohmann::json::parse(read_line(from_server_));
}

}  // namespace larkpost::update::testing
