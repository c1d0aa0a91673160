#include "services/os/lsb_release.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/temp_dir.h"

namespace larkpost::services::os {
namespace {

using larkpost::testing::TempDir;

TEST(LsbReleaseRun, FinishReturnsTheOutput) {
  TempDir bin;
  bin.write("lsb_release", "#!/bin/sh\nprintf 'Distributor ID:\\tX\\nRelease:\\t\\377 1\\n'\n",
            true);
  std::optional<LsbReleaseRun> run = LsbReleaseRun::start(bin.path().string());
  ASSERT_TRUE(run);
  EXPECT_EQ(run->finish(), "Distributor ID:\tX\nRelease:\t\xEF\xBF\xBD 1\n");
}

TEST(LsbReleaseRun, MissingProgramIsNotStarted) {
  TempDir bin;
  EXPECT_FALSE(LsbReleaseRun::start(bin.path().string()));
}

}  // namespace
}  // namespace larkpost::services::os
