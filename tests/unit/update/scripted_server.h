#pragma once

#include <sys/types.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace larkpost::update::testing {

// Drives scripted_server.py: a plain-HTTP server, an HTTPS server (when given a directory for
// its throw-away CA, which ends up in <dir>/ca.pem) and a CONNECT/forward proxy, all on
// 127.0.0.1. Routes are scripted per path; see the script for the response fields.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::optional<std::string> tls_dir = std::nullopt);
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;
  ~ScriptedServer();

  [[nodiscard]] int http_port() const { return ports_.at("http").get<int>(); }
  [[nodiscard]] int https_port() const { return ports_.at("https").get<int>(); }
  [[nodiscard]] int proxy_port() const { return ports_.at("proxy").get<int>(); }
  [[nodiscard]] std::string http_url(const std::string& path) const;
  [[nodiscard]] std::string https_url(const std::string& path) const;  // host "localhost"

  // Serves `responses` in turn at `path`, the last one again for later requests.
  void route(const std::string& path, const std::vector<nlohmann::json>& responses);
  // Every request seen since the last reset: {"listener", "method", "target", "headers"}.
  [[nodiscard]] nlohmann::json requests();
  void reset();

 private:
  nlohmann::json command(const nlohmann::json& request);

  pid_t pid_ = -1;
  std::FILE* to_server_ = nullptr;
  std::FILE* from_server_ = nullptr;
  nlohmann::json ports_;
};

}  // namespace larkpost::update::testing
