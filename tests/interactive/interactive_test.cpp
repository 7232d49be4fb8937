/*
 * Runs RunInteractiveMode as a whole against the fake terminal, once where it cannot start and
 * once through a short session on a new book. The data file name points into a folder made for the
 * test, so the checks on whether a file exists see nothing from elsewhere. RunInteractiveMode
 * returns after QUIT, and the exit handling comes with the separate EndProgram call.
 */
#include "interactive/interactive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "interactive/interactive_fixture.h"
#include "listing/list_command.h"
#include "platform/program_end.h"
#include "store/book.h"
#include "store/book_file.h"
#include "store/book_view.h"

namespace kinfolio::testing {
namespace {

namespace fs = std::filesystem;

// RunInteractiveMode on the fake terminal, with a data file in a fresh folder.
class InteractiveModeTest : public FakeSystemTest {
 protected:
  InteractiveModeTest() {
    std::random_device random;
    folder_ = fs::temp_directory_path() / ("kinfolio-interactive-" + std::to_string(random()));
    fs::create_directories(folder_);
    DataFileName = (folder_ / "book.dat").string();
    ResetItemTable();
  }
  // The error_code overload reports a failed clean-up instead of throwing, which a destructor must
  // not do.
  ~InteractiveModeTest() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

TEST_F(InteractiveModeTest, WithoutATerminalSaysWhyAndTouchesNothing) {
  sys.terminal.start_error = "standard input is not a terminal";
  EXPECT_PROGRAM_ENDS(RunInteractiveMode(RunListCommand));
  EXPECT_EQ(sys.terminator.status, platform::ExitStatus::kError);
  EXPECT_EQ(sys.line.err,
            "Kinfolio: interactive mode needs a terminal: standard input is not a terminal\n");
  EXPECT_EQ(sys.keyboard.Reads(), 0);
  // A newly made buffer is the measure for a screen on which nothing has been drawn.
  EXPECT_EQ(sys.screen.AllCells(), platform::ScreenBuffer().AllCells());
  EXPECT_FALSE(fs::exists(DataFileName)) << "no data file is opened";
  EXPECT_TRUE(sys.screen.CursorVisible()) << "nothing of the set-up may run";
}

TEST_F(InteractiveModeTest, NewBookThenFindAndListAreRefusedAndQQuits) {
  sys.clock.today = {1994, 3, 15, 2};
  // Set beforehand, so that the later check shows the start of a session clearing a leftover flag.
  TheBook().SetChanged(true);
  RowKeyboard watcher(sys);
  // x and Enter answer the two error messages. Esc then reaches the main menu, where it neither
  // quits nor brings up a message, so q is still read.
  sys.keyboard.Script({"f", "x", "L", Key::Enter, Key::Esc, "q"});
  RunInteractiveMode(RunListCommand);
  EXPECT_EQ(sys.terminal.starts, 1);
  const std::string refused = "Error: [001] - The database is empty, any key to continue.";
  EXPECT_EQ(watcher.Distinct(), (std::vector<std::string>{"", refused, "", refused, ""}));
  EXPECT_FALSE(TheBook().Changed());
  EXPECT_FALSE(sys.screen.CursorVisible());
  EXPECT_EQ(CellsText(sys.screen, 2, 61, 73), " 000 Records ");
  EXPECT_EQ(CellsText(sys.screen, 2, 8, 25), " Tue-15'th-Mar-94 ");
  EXPECT_EQ(sys.speaker.Beeps(), 2) << "FIND and LIST each answer with an error";
  EXPECT_EQ(sys.keyboard.Remaining(), 0u);
  // The menu was left on QUIT.
  EXPECT_EQ(CellsText(sys.screen, 23, 65, 70), " QUIT ");
  EXPECT_EQ(RowAttributes(sys.screen, 23, 65, 66), "70 70");
  EXPECT_EQ(RowText(sys.screen, 24), " QUIT - Quit to DOS.");
  EXPECT_PROGRAM_ENDS(platform::EndProgram());
  // Looked for after EndProgram, since the book is saved while the program ends and an earlier
  // check would prove nothing.
  EXPECT_FALSE(fs::exists(DataFileName)) << "an empty book leaves no file";
}

}  // namespace
}  // namespace kinfolio::testing
