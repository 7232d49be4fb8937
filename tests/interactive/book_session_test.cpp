/*
 * Checks the order of steps in InteractiveFatalExit: error box, wait for a key, clearing of the
 * changed flag, exit handler, end with an error status.
 */
#include "interactive/book_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program_end.h"
#include "store/book.h"
#include "store/book_view.h"
#include "support/fakes.h"
#include "support/recording_keyboard.h"

namespace kinfolio {
namespace {

using testing::FakeSystemTest;

// Records what the program's state was when the exit handler ran.
struct HandlerLog {
  static inline int runs = 0;
  // Starts as true so that the test fails both when the handler never ran and when it ran with the
  // flag still set. A handler that saves a changed book must find nothing left to save.
  static inline bool modified_then = true;
  static void Handler() {
    ++runs;
    modified_then = TheBook().Changed();
  }
};

using InteractiveFatalTest = FakeSystemTest;

TEST_F(InteractiveFatalTest,
       InteractiveFatalExitShowsTheBoxWaitsAndClearsModifiedFlagBeforeTheHandler) {
  HandlerLog::runs = 0;
  HandlerLog::modified_then = true;
  TheBook().SetChanged(true);
  platform::InstallExitHandler(&HandlerLog::Handler);
  testing::RowKeyboard keyboard(sys);
  sys.keyboard.Type("k");
  EXPECT_PROGRAM_ENDS(InteractiveFatalExit("Kinfolio: [902] - DOS could'nt seek to record."));
  // A single row means a single key read. The box adds its own ending, which is why a comma
  // follows the message's full stop.
  const std::vector<std::string> rows = {
      "Error: Kinfolio: [902] - DOS could'nt seek to record., any key to continue."};
  EXPECT_EQ(keyboard.seen, rows);
  EXPECT_EQ(sys.speaker.Beeps(), 1);
  EXPECT_EQ(HandlerLog::runs, 1);
  EXPECT_FALSE(HandlerLog::modified_then);
  EXPECT_EQ(sys.terminator.status, platform::ExitStatus::kError);
  EXPECT_EQ(sys.line.err, "");
}

}  // namespace
}  // namespace kinfolio
