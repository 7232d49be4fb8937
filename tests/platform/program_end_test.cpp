/*
 * Checks a fatal exit against a fake system, which keeps the console text and exit status for
 * comparison, while a counting handler shows the cleanup ran once.
 */
#include "platform/program_end.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace kinfolio {
namespace {

using testing::FakeSystemTest;

// Counts the runs of the exit handler.
struct HandlerLog {
  static inline int runs = 0;
  static void Handler() { ++runs; }
};

using FatalTest = FakeSystemTest;

TEST_F(FatalTest, FatalExitWritesOneLineOnStandardErrorAndRunsTheHandler) {
  // The count is static and outlives a test, so it is zeroed first.
  HandlerLog::runs = 0;
  platform::InstallExitHandler(&HandlerLog::Handler);
  EXPECT_PROGRAM_ENDS(platform::FatalExit("Kinfolio: [900] - DOS could'nt read record."));
  EXPECT_EQ(sys.line.err, "Kinfolio: [900] - DOS could'nt read record.\n");
  EXPECT_EQ(sys.line.out, "");
  EXPECT_EQ(HandlerLog::runs, 1);
  EXPECT_EQ(sys.terminator.status, platform::ExitStatus::kError);
}

}  // namespace
}  // namespace kinfolio
