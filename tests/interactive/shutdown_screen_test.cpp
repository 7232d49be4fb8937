// The screen that the interactive exit handler leaves behind, after a save and after a failed one.

#include <gtest/gtest.h>

#include <string>

#include "common/windows.h"
#include "interactive/book_session.h"
#include "platform/file_calls.h"
#include "platform/program_end.h"
#include "screen/cursor.h"
#include "screen/window.h"
#include "store/book.h"
#include "store/book_file.h"
#include "store/book_view.h"
#include "store/store_support.h"
#include "support/fakes.h"
#include "support/faulty_file_calls.h"
#include "support/recording_keyboard.h"
#include "support/screen_dump.h"

namespace kinfolio {
namespace {

using testing::AddPerson;
using testing::AllAttributes;
using testing::FaultyCalls;
using testing::FileBytes;
using testing::HeaderRecord;
using testing::ItemRecord;
using testing::RowText;
using testing::TempFolder;
using testing::WriteFileBytes;

// A sound book of one item.
std::string OneItemBook() {
  // With a single item in slot 1, the live count, both ring heads and the item's four links are
  // all 1, and the free count is 0.
  return HeaderRecord(1, 1, 1, 0) + ItemRecord("Adams", "Ann", 1, 1, 1960, {1, 1, 1, 1});
}

// The interactive screen at the moment of the end: text on it, the cursor hidden with a saved
// shape, a smaller console window in other colours.
class ShutdownScreenTest : public testing::FakeSystemTest {
 protected:
  // The file has to be written before LoadBookInteractive reads it, and the old data file closed
  // before the name changes.
  void SetUp() override {
    ResetItemTable();
    DataFile.Close();
    DataFileName = folder.File("KINFOLIO.DAT");
    WriteFileBytes(DataFileName, OneItemBook());
    InstallInteractiveShutdown();
    LoadBookInteractive();
    DefineWindow(StatusWindow, "", kStatusLayout, true);
    // Written while the window is still the full screen, so the text really lands in row 5.
    sys.screen.GotoXY(1, 5);
    sys.screen.Write("still here");
    // The shape must be set before SetCursor(1) hides the cursor, or {6, 7} would not be the shape
    // to bring back at the end.
    sys.screen.SetCursorShape({6, 7});
    SetCursor(1);
    // A window smaller than the screen, in other colours, exposes a clear that stops at the
    // window's edge or uses the current attribute.
    sys.screen.SetWindow(3, 4, 78, 20);
    SetColours(15, 1);
  }
  // These are globals and would carry over into the next test. The faulty file calls live in the
  // test body and are gone by now, so the pointer to them is dropped before the data file is
  // closed.
  void TearDown() override {
    StatusWindow = TextWindow{};
    platform::SetFileCalls(nullptr);
    DataFile.Close();
    ResetItemTable();
  }
  void Quit() {
    // Queued in advance because a failed save waits for a key before the program can end.
    sys.keyboard.Type(" ");
    EXPECT_PROGRAM_ENDS(platform::EndProgram());
  }

  TempFolder folder;
  testing::RowKeyboard keys{sys};
};

TEST_F(ShutdownScreenTest, EndBlanksTheScreenInStartupColoursAndShowsTheCursor) {
  Quit();
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    EXPECT_EQ(RowText(sys.screen, row), "") << row;
    EXPECT_TRUE(AllAttributes(sys.screen, row, 1, 80, platform::kStartupAttribute)) << row;
  }
  EXPECT_EQ(sys.screen.Window(), (platform::Rect{1, 1, 80, 25}));
  EXPECT_EQ(sys.screen.Attribute(), platform::kStartupAttribute);
  EXPECT_EQ(sys.screen.GetCursorShape(), (platform::CursorShape{6, 7}));
}

TEST_F(ShutdownScreenTest, FailedSaveEndsWithTheScreenAsItWasAndTheCursorHidden) {
  AddPerson({"Dent", "Di", 4, 4, 1944});
  TheBook().SetChanged(true);
  FaultyCalls calls;
  calls.fault = FaultyCalls::Fault::kWrite;
  platform::SetFileCalls(&calls);
  Quit();
  ASSERT_FALSE(keys.seen.empty());
  EXPECT_EQ(keys.seen.back(),
            "Error: Kinfolio: [901] - DOS could'nt write record., any key to continue.");
  EXPECT_EQ(RowText(sys.screen, 5), "still here");
  EXPECT_FALSE(sys.screen.CursorVisible());
  // The write fails before anything reaches the file, so it still holds the one-item book without
  // Dent.
  EXPECT_EQ(FileBytes(DataFileName), OneItemBook());
}

}  // namespace
}  // namespace kinfolio
