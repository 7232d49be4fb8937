#pragma once
// A keyboard for screen tests that records what the screen showed at each key read before it
// hands the read on to the scripted keyboard.

#include <vector>

#include "platform/services.h"
#include "support/fakes.h"

namespace kinfolio::testing {

class SnapshotKeyboard : public platform::Keyboard {
 public:
  struct Snapshot {
    int column = 0;  // screen position of the cursor
    int row = 0;
    bool cursor_visible = false;
    int beeps = 0;  // beeps sounded before the read
    platform::ScreenBuffer::Cells cells{};

    // The recorded cells as a screen, for the screen_dump helpers.
    platform::ScreenBuffer AsScreen() const {
      platform::ScreenBuffer screen;
      for (int row = 1; row <= platform::kScreenRows; ++row) {
        for (int column = 1; column <= platform::kScreenColumns; ++column) {
          screen.At(column, row) =
              cells[static_cast<std::size_t>((row - 1) * platform::kScreenColumns + column - 1)];
        }
      }
      return screen;
    }
  };

  // Takes the place of the fake keyboard of `sys` for its own lifetime.
  explicit SnapshotKeyboard(FakeSystem& sys) : sys_(sys) { platform::Sys().keyboard = this; }
  ~SnapshotKeyboard() override { platform::Sys().keyboard = &sys_.keyboard; }
  SnapshotKeyboard(const SnapshotKeyboard&) = delete;
  SnapshotKeyboard& operator=(const SnapshotKeyboard&) = delete;

  platform::KeyByte ReadByte() override {
    const platform::ScreenBuffer& screen = sys_.screen;
    snapshots.push_back({screen.CursorColumn(), screen.CursorRow(), screen.CursorVisible(),
                         sys_.speaker.Beeps(), screen.AllCells()});
    return sys_.keyboard.ReadByte();
  }
  bool KeyWaiting() override { return sys_.keyboard.KeyWaiting(); }
  platform::ReadStatus WaitForKey() override { return sys_.keyboard.WaitForKey(); }

  std::vector<Snapshot> snapshots;

 private:
  FakeSystem& sys_;
};

}  // namespace kinfolio::testing
