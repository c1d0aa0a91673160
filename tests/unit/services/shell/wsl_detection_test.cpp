#include "services/shell/wsl_detection.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace larkpost::services::shell {
namespace {

TEST(DetectWsl, LooksForMicrosoftKernelsOutsideContainers) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;
    bool expected;
  };
  const std::string wsl_release = "5.15.153.1-microsoft-standard-WSL2\n";
  const Case cases[] = {
      {"OsreleaseMentionsMicrosoft", {{"proc/sys/kernel/osrelease", wsl_release}}, true},
      {"UpperCaseCounts", {{"proc/sys/kernel/osrelease", "4.4.0-19041-Microsoft\n"}}, true},
      {"VersionFileWhenOsreleaseIsPlain",
       {{"proc/sys/kernel/osrelease", "6.1.0-18-amd64\n"},
        {"proc/version", "Linux version 4.4.0 (Microsoft@Microsoft.com)\n"}},
       true},
      {"PlainLinux",
       {{"proc/sys/kernel/osrelease", "6.1.0-18-amd64\n"},
        {"proc/version", "Linux version 6.1.0-18-amd64 (debian-kernel@lists.debian.org)\n"}},
       false},
      {"NoFiles", {}, false},
      {"DockerEnvMarksAContainer",
       {{"proc/sys/kernel/osrelease", wsl_release}, {".dockerenv", ""}},
       false},
      {"DockerCgroupMarksAContainer",
       {{"proc/sys/kernel/osrelease", wsl_release}, {"proc/self/cgroup", "0::/docker/3f2a9c\n"}},
       false},
      {"OtherCgroupIsNoContainer",
       {{"proc/sys/kernel/osrelease", wsl_release}, {"proc/self/cgroup", "0::/user.slice\n"}},
       true},
  };
  for (const Case& c : cases) {
    larkpost::testing::TempDir root;
    for (const auto& [path, content] : c.files) {
      root.write(path, content);
    }
    EXPECT_EQ(detect_wsl(root.path()), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace larkpost::services::shell
