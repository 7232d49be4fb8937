#pragma once
// The keyboard that records what the program showed while it waited for each key: before every
// read it keeps what a view makes of that moment (the message line, a field's box, a snapshot of
// the whole screen) and then reads from the scripted keyboard.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen_buffer.h"
#include "platform/services.h"
#include "support/fakes.h"
#include "support/screen_dump.h"

namespace kinfolio::testing {

// Stands in for the keyboard in Sys() for its own lifetime; keys are still typed into `keys`.
template <typename View>
class RecordingKeyboard : public platform::Keyboard {
 public:
  RecordingKeyboard(FakeKeyboard& keys, std::function<View()> view)
      : keys_(keys), view_(std::move(view)), replaced_(platform::Sys().keyboard) {
    platform::Sys().keyboard = this;
  }
  ~RecordingKeyboard() override { platform::Sys().keyboard = replaced_; }
  RecordingKeyboard(const RecordingKeyboard&) = delete;
  RecordingKeyboard& operator=(const RecordingKeyboard&) = delete;

  platform::KeyByte ReadByte() override {
    seen.push_back(view_());
    return keys_.ReadByte();
  }
  bool KeyWaiting() override { return keys_.KeyWaiting(); }
  platform::ReadStatus WaitForKey() override { return keys_.WaitForKey(); }

  // What was seen, with runs of equal views (such as the two reads of an extended key) merged.
  std::vector<View> Distinct() const {
    std::vector<View> result;
    for (const View& view : seen) {
      if (result.empty() || !(result.back() == view)) result.push_back(view);
    }
    return result;
  }

  // The distinct views that are not empty, such as the messages shown on the message line.
  std::vector<View> NonEmpty() const {
    std::vector<View> result;
    for (View& view : Distinct()) {
      if (!view.empty()) result.push_back(std::move(view));
    }
    return result;
  }

  // One view for every read, in order.
  std::vector<View> seen;

 private:
  FakeKeyboard& keys_;
  std::function<View()> view_;
  platform::Keyboard* replaced_;
};

// The screen and the speaker as they were at a read.
struct ScreenSnapshot {
  int column = 0;  // screen position of the cursor
  int row = 0;
  bool cursor_visible = false;
  int beeps = 0;  // beeps sounded before the read
  platform::ScreenBuffer::Cells cells{};

  static ScreenSnapshot Of(FakeSystem& sys) {
    const platform::ScreenBuffer& screen = sys.screen;
    return {screen.CursorColumn(), screen.CursorRow(), screen.CursorVisible(), sys.speaker.Beeps(),
            screen.AllCells()};
  }

  // The recorded cells as a screen, for the screen_dump helpers.
  platform::ScreenBuffer AsScreen() const {
    platform::ScreenBuffer screen;
    for (int r = 1; r <= platform::kScreenRows; ++r) {
      for (int c = 1; c <= platform::kScreenColumns; ++c) {
        screen.At(c, r) =
            cells[static_cast<std::size_t>((r - 1) * platform::kScreenColumns + c - 1)];
      }
    }
    return screen;
  }
};

// Records a snapshot of the whole screen at every read from the keyboard of `sys`.
class SnapshotKeyboard : public RecordingKeyboard<ScreenSnapshot> {
 public:
  explicit SnapshotKeyboard(FakeSystem& sys)
      : RecordingKeyboard(sys.keyboard, [&sys] { return ScreenSnapshot::Of(sys); }) {}
};

// Records the text of one row of the screen (by default the message line) at every read.
class RowKeyboard : public RecordingKeyboard<std::string> {
 public:
  explicit RowKeyboard(FakeSystem& sys, int row = platform::kScreenRows)
      : RecordingKeyboard(sys.keyboard, [&sys, row] { return RowText(sys.screen, row); }) {}
};

}  // namespace kinfolio::testing
