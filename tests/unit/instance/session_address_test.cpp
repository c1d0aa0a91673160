/*
 * Checks how the session bus address is chosen from the environment variable's value and the
 * per-user runtime directory. The fixture makes a fresh directory for the test, which puts first a
 * plain file and then a real socket at "bus" inside it. The steps share that path, so their order
 * matters.
 */
#include "core/instance/session_address.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace larkpost::instance {
namespace {

class RuntimeDirectory : public ::testing::Test {
 protected:
  RuntimeDirectory() {
    // mkdtemp() replaces the X's in place and therefore needs a writable buffer. The two spaces in
    // the name are what the "%20" expectations below rely on.
    std::string pattern = std::filesystem::temp_directory_path() / "larkpost run dir-XXXXXX";
    path_ = mkdtemp(pattern.data());
  }
  ~RuntimeDirectory() override {
    if (listener_ >= 0) {
      close(listener_);
    }
    std::filesystem::remove_all(path_);
  }

  void listen_on_bus_socket() {
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = path_ / "bus";
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof(address.sun_path) - 1);
    // bind() creates the socket file, and that file is what the lookup has to find.
    ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  }

  std::filesystem::path path_;
  int listener_ = -1;
};

TEST_F(RuntimeDirectory, TakesTheVariableFirstThenThePerUserSocket) {
  // A non-empty variable wins and is passed on unchecked, even when it is no address.
  EXPECT_EQ(session_bus_address("unix:path=/tmp/x", path_.c_str()), "unix:path=/tmp/x");
  EXPECT_EQ(session_bus_address("garbage", nullptr), "garbage");
  EXPECT_EQ(session_bus_address(nullptr, path_.c_str()), std::nullopt);
  EXPECT_EQ(session_bus_address("", path_.c_str()), std::nullopt);

  std::ofstream(path_ / "bus") << "not a socket";
  EXPECT_EQ(session_bus_address(nullptr, path_.c_str()), std::nullopt);
  // bind() fails on a path that already exists, so the plain file has to go first.
  std::filesystem::remove(path_ / "bus");

  listen_on_bus_socket();
  std::string escaped = path_.string();
  escaped.replace(escaped.find(' '), 1, "%20");
  escaped.replace(escaped.find(' '), 1, "%20");
  EXPECT_EQ(session_bus_address(nullptr, path_.c_str()), "unix:path=" + escaped + "/bus");
  // An empty variable counts as unset.
  EXPECT_EQ(session_bus_address("", path_.c_str()), "unix:path=" + escaped + "/bus");
  EXPECT_EQ(session_bus_address(nullptr, nullptr), std::nullopt);
  EXPECT_EQ(session_bus_address(nullptr, ""), std::nullopt);
}

}  // namespace
}  // namespace larkpost::instance
