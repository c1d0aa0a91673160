#include "services/os/distro_detection.h"
#include "services/os/lsb_release.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace larkpost::services::os {
namespace {

using larkpost::testing::TempDir;

struct DetectionCase {
  std::string name;
  // What a fake lsb_release prints; nullopt when there is no lsb_release on PATH.
  std::optional<std::string> lsb_output;
  std::vector<std::pair<std::string, std::string>> files;  // release files under the root
  std::string expected;
};

class DistroDetection : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(DistroDetection, RendersTheVersion) {
  const DetectionCase& c = GetParam();
  TempDir bin;
  TempDir root;
  if (c.lsb_output) {
    std::filesystem::path output = bin.write("lsb-output", *c.lsb_output);
    bin.write("lsb_release", "#!/bin/sh\nexec cat '" + output.string() + "'\n", true);
  }
  for (const auto& [path, content] : c.files) {
    root.write(path, content);
  }
  std::optional<std::string> output;
  if (std::optional<LsbReleaseRun> run = LsbReleaseRun::start(bin.path().string())) {
    output = run->finish();
  }
  EXPECT_EQ(render_version(distro_version(output, root.path())), c.expected);
}

const std::string kUbuntuLsb =
    "Distributor ID:\tUbuntu\nDescription:\tUbuntu 22.04.3 LTS\nRelease:\t22.04\n"
    "Codename:\tjammy\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, DistroDetection,
    ::testing::Values(
        DetectionCase{"LsbReleaseWins",
                      kUbuntuLsb,
                      {{"etc/os-release", "ID=debian\nVERSION_ID=12\n"}},
                      "22.4.0"},
        DetectionCase{
            "LsbRolling", "Distributor ID:\tArch\nRelease:\trolling\n", {}, "Rolling Release"},
        DetectionCase{
            "LsbFourPiecesStayText", "Distributor ID: X\nRelease: 12.1.3.4\n", {}, "12.1.3.4"},
        DetectionCase{
            "LsbOtherWord", "Distributor ID: Debian\nRelease: buster/sid\n", {}, "buster/sid"},
        DetectionCase{"LsbLeadingDotRejected", "Distributor ID: X\nRelease: .5\n", {}, "Unknown"},
        DetectionCase{"LsbTrailingDotRejected", "Distributor ID: X\nRelease: 5.\n", {}, "Unknown"},
        DetectionCase{"LsbWithoutRelease",
                      "Distributor ID: X\n",
                      {{"etc/os-release", "ID=debian\nVERSION_ID=12\n"}},
                      "Unknown"},
        DetectionCase{"LsbInvalidBytesReplaced",
                      "Distributor ID:\tX\xff\nRelease:\t1.2\xfe\n",
                      {},
                      "1.2\xEF\xBF\xBD"},
        DetectionCase{"LsbWithoutDistributorDefersToFiles",
                      "No LSB modules are available.\n",
                      {{"etc/os-release", "NAME=Fedora\nID=fedora\nVERSION_ID=39\n"}},
                      "39.0.0"},
        DetectionCase{"ArchWithoutVersionId",
                      std::nullopt,
                      {{"etc/os-release", "NAME=\"Arch Linux\"\nID=arch\n"},
                       {"etc/fedora-release", "Fedora release 39 (Thirty Nine)\n"}},
                      "Unknown"},
        DetectionCase{"UnrecognisedIdAlone",
                      std::nullopt,
                      {{"etc/os-release", "ID=plan9\nVERSION_ID=4\n"}},
                      "Unknown"},
        DetectionCase{"IdsAreCaseSensitive",
                      std::nullopt,
                      {{"etc/os-release", "ID=Debian\nVERSION_ID=12\n"}},
                      "Unknown"},
        DetectionCase{"DebianQuoted",
                      std::nullopt,
                      {{"etc/os-release",
                        "PRETTY_NAME=\"Debian GNU/Linux 12\"\nID=debian\n"
                        "VERSION_ID=\"12\"\n"}},
                      "12.0.0"},
        DetectionCase{"MixedCaseId",
                      std::nullopt,
                      {{"etc/os-release", "ID=openEuler\nVERSION_ID=\"22.03\"\n"}},
                      "22.3.0"},
        DetectionCase{"UnrecognisedIdFallsThroughToCentos",
                      std::nullopt,
                      {{"etc/os-release", "ID=plan9\n"},
                       {"etc/centos-release", "CentOS Linux release 7.9.2009 (Core)\n"}},
                      "7.9.2009"},
        DetectionCase{
            "Mariner",
            std::nullopt,
            {{"etc/mariner-release", "CBL-Mariner 2.0.20240123\nDISTRIB_ID=\"Mariner\"\n"}},
            "2.0.20240123"},
        DetectionCase{
            "AlpineWholeContent", std::nullopt, {{"etc/alpine-release", "3.19.1\n"}}, "3.19.1"},
        DetectionCase{"InvalidUtf8FileSkipped",
                      std::nullopt,
                      {{"etc/os-release", "ID=debian\nVERSION_ID=12\xff\n"},
                       {"etc/redhat-release", "Red Hat Enterprise Linux release 9.3 (Plow)\n"}},
                      "9.3.0"},
        DetectionCase{"DirectoryInsteadOfFileSkipped",
                      std::nullopt,
                      {{"etc/os-release/placeholder", ""},
                       {"etc/redhat-release", "Red Hat Enterprise Linux release 9.3 (Plow)\n"}},
                      "9.3.0"},
        DetectionCase{"NothingAtAll", std::nullopt, {}, "Unknown"}),
    [](const ::testing::TestParamInfo<DetectionCase>& info) { return info.param.name; });

}  // namespace
}  // namespace larkpost::services::os
