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
#include "screen/keys.h"
#include "store/book.h"
#include "store/rings.h"
#include "support/book_fixture.h"
#include "support/fakes.h"
#include "support/screen_dump.h"

namespace kinfolio::testing {

// Passes every read on to the scripted keyboard, first recording a view of the screen, so a
// test can see what the screen held at each wait for a key.
class WatchingKeyboard : public platform::Keyboard {
 public:
  WatchingKeyboard(FakeKeyboard& inner, std::function<std::string()> view)
      : inner_(inner), view_(std::move(view)) {}
  platform::KeyByte ReadByte() override {
    seen.push_back(view_());
    return inner_.ReadByte();
  }
  bool KeyWaiting() override { return inner_.KeyWaiting(); }
  platform::ReadStatus WaitForKey() override { return inner_.WaitForKey(); }

  // What was seen, with runs of equal views (such as the two reads of an extended key) merged.
  std::vector<std::string> Distinct() const {
    std::vector<std::string> result;
    for (const std::string& view : seen) {
      if (result.empty() || result.back() != view) result.push_back(view);
    }
    return result;
  }

  // The distinct views that are not empty, such as the messages shown on the message line.
  std::vector<std::string> NonEmpty() const {
    std::vector<std::string> result;
    for (std::string& view : Distinct()) {
      if (!view.empty()) result.push_back(std::move(view));
    }
    return result;
  }

  std::vector<std::string> seen;

 private:
  FakeKeyboard& inner_;
  std::function<std::string()> view_;
};

class InteractiveTest : public FakeSystemTest {
 protected:
  void SetUp() override {
    ResetItemTable();
    SetCursor(1);
    DefineInteractiveWindows();
    DrawMainScreen();
    ShowRecordCount();
  }

  void TearDown() override {
    if (watcher_) platform::Sys().keyboard = &sys.keyboard;
  }

  // The text shown in the box of a form field, trailing blanks trimmed.
  std::string Shown(FieldSlot field) const {
    const FormField& f = FormFieldTable[field];
    std::string text = CellsText(sys.screen, f.Row + 4, f.Column + 4, f.Column + 3 + f.Length);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  std::string MessageLine() const { return RowText(sys.screen, 25); }
  std::string CountText() const { return CellsText(sys.screen, 2, 61, 73); }
  std::string IndicatorText() const { return CellsText(sys.screen, 2, 33, 53); }

  // From now on records `view` before each key read.
  WatchingKeyboard& Watch(std::function<std::string()> view) {
    watcher_ = std::make_unique<WatchingKeyboard>(sys.keyboard, std::move(view));
    platform::Sys().keyboard = watcher_.get();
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
  std::unique_ptr<WatchingKeyboard> watcher_;
};

}  // namespace kinfolio::testing
