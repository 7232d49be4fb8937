#pragma once
// A fixture for the interactive commands: the fake platform, the interactive screen drawn as
// at start-up, and a book put together in memory.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interactive/item_form.h"
#include "interactive/main_menu.h"
#include "interactive/main_screen.h"
#include "screen/cursor.h"
#include "store/book.h"
#include "store/book_view.h"
#include "support/book_fixture.h"
#include "support/fakes.h"
#include "support/recording_keyboard.h"
#include "support/screen_dump.h"

namespace kinfolio::testing {

class InteractiveTest : public FakeSystemTest {
 protected:
  void SetUp() override {
    ResetItemTable();
    SetCursor(1);
    DefineInteractiveWindows();
    DrawMainScreen();
    ShowRecordCount();
  }

  void TearDown() override { watcher_.reset(); }

  // The text shown in the box of a form field, trailing blanks trimmed.
  std::string Shown(FieldSlot field) const {
    const FormField& f = kFormFieldTable[field];
    std::string text = CellsText(sys.screen, f.Row + 4, f.Column + 4, f.Column + 3 + f.Length);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  std::string MessageLine() const { return RowText(sys.screen, 25); }
  std::string CountText() const { return CellsText(sys.screen, 2, 61, 73); }
  std::string IndicatorText() const { return CellsText(sys.screen, 2, 33, 53); }

  // From now on records `view` before each key read.
  RecordingKeyboard<std::string>& Watch(std::function<std::string()> view) {
    watcher_.reset();  // puts back the fake keyboard before the next recorder takes its place
    watcher_ = std::make_unique<RecordingKeyboard<std::string>>(sys.keyboard, std::move(view));
    return *watcher_;
  }

  // The names of the name ring from its head, "Last First" each.
  static std::vector<std::string> NameOrder() {
    std::vector<std::string> names;
    SlotNo at = Header().NameHead;
    for (int i = 0; i < Header().LiveCount; ++i) {
      names.push_back(std::string(Item(at).Lastname.View()) + " " +
                      std::string(Item(at).Firstname.View()));
      at = Item(at).NameNext;
    }
    return names;
  }

 private:
  std::unique_ptr<RecordingKeyboard<std::string>> watcher_;
};

}  // namespace kinfolio::testing
