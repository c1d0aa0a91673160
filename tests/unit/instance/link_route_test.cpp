/*
 * Checks how a command line is turned into an address at the service: the first argument with the
 * exact link prefix is chosen, and what follows the prefix becomes the path under the origin.
 * Arguments without that prefix give no target.
 */
#include "core/instance/link_route.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace larkpost::instance {
namespace {

// Has no closing slash, since link_target puts exactly one between the origin and the path.
constexpr const char* kOrigin = "https://mail.example.test";

TEST(LinkTarget, RoutesTheFirstExactLarkpostArgumentToTheServiceOrigin) {
  struct Case {
    // The whole command line, program path included; it may be empty.
    std::vector<std::string> argv;
    std::optional<std::string> target;
  };
  const std::string origin = kOrigin;
  const Case cases[] = {
      {{"/usr/bin/larkpost-desktop", "larkpost://inbox"}, origin + "/inbox"},
      {{"larkpost-desktop", "larkpost://"}, origin + "/"},
      {{"larkpost-desktop", "larkpost:///inbox"}, origin + "/inbox"},
      {{"larkpost-desktop", "larkpost://larkpost://compose"}, origin + "/compose"},
      {{"larkpost-desktop", "larkpost://larkpost:///larkpost://x"}, origin + "/larkpost://x"},
      {{"larkpost-desktop", "larkpost:////larkpost://compose"}, origin + "/larkpost://compose"},
      {{"larkpost-desktop", "larkpost://inbox?q=a%20b#top"}, origin + "/inbox?q=a%20b#top"},
      {{"larkpost-desktop", "larkpost://a/../b"}, origin + "/a/../b"},
      // Only the first link counts, wherever it stands; the program path is looked at too.
      {{"larkpost-desktop", "--flag", "larkpost://first", "larkpost://second"}, origin + "/first"},
      {{"larkpost://as-program-path", "larkpost://second"}, origin + "/as-program-path"},
      // The prefix is compared byte for byte.
      {{"larkpost-desktop", "Larkpost://inbox"}, std::nullopt},
      {{"larkpost-desktop", "LARKPOST://inbox"}, std::nullopt},
      {{"larkpost-desktop", "larkpost:/inbox"}, std::nullopt},
      {{"larkpost-desktop", "larkpost:/"}, std::nullopt},
      {{"larkpost-desktop", " larkpost://inbox"}, std::nullopt},
      {{"larkpost-desktop", "https://mail.example.test/inbox"}, std::nullopt},
      {{"larkpost-desktop"}, std::nullopt},
      {{}, std::nullopt},
      // The rest is data: carried as it is, never interpreted.
      {{"x", "larkpost://it's \"quoted\""}, origin + "/it's \"quoted\""},
      {{"x", "larkpost://back\\slash\\"}, origin + "/back\\slash\\"},
      {{"x", "larkpost://line\nbreak\r\n"}, origin + "/line\nbreak\r\n"},
      {{"x", "larkpost://</script><script>alert(1)</script>"},
       origin + "/</script><script>alert(1)</script>"},
      {{"x", "larkpost://');location='https://evil.test'//"},
       origin + "/');location='https://evil.test'//"},
  };
  for (const Case& c : cases) {
    // The failure message shows the second argument, and the size check keeps it from indexing
    // past a shorter command line.
    EXPECT_EQ(link_target(c.argv, kOrigin), c.target)
        << (c.argv.size() > 1 ? c.argv[1] : "(no argument)");
  }
}

}  // namespace
}  // namespace larkpost::instance
