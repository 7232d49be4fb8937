/*
 * Checks what GetKey makes of raw key bytes and how the waits built on it behave. Bytes are
 * scripted into the fake keyboard and read through GetKey directly or through a menu, a field, a
 * question or an error message. An abort key ends the program from inside the read and runs the
 * installed exit handlers, so each kind of wait has to pass that on. The handlers are plain
 * functions without access to the fixture; they report through two globals that SetUp clears
 * before each test. The last tests cover the beep and the saved cursor shape.
 */
#include "screen/keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/windows.h"
#include "platform/program_end.h"
#include "screen/beep.h"
#include "screen/cursor.h"
#include "screen/field.h"
#include "screen/menu.h"
#include "screen/message.h"
#include "screen/window.h"
#include "support/fakes.h"
#include "support/screen_dump.h"

namespace kinfolio {
namespace {

using testing::Key;
using testing::RowText;

int handler_runs = 0;
std::vector<KeyCode> keys_read_in_handler;

void CountingHandler() {
  ++handler_runs;
}
// Runs while the program is already ending, so GetKey has to hand back a key here and not start
// another end.
void ReadingHandler() {
  keys_read_in_handler.push_back(GetKey());
}

class KeysTest : public testing::FakeSystemTest {
 protected:
  void SetUp() override {
    handler_runs = 0;
    keys_read_in_handler.clear();
  }
};

// A named key becomes 128 plus its scan code: Left has scan code 75 and gives 203.
TEST_F(KeysTest, NamedExtendedKeysFoldIntoOneByteAndAllOthersIntoNone) {
  const struct {
    Key key;
    KeyCode code;
  } extended[] = {
      {Key::Left, 203},
      {Key::Right, 205},
      {Key::Up, 200},
      {Key::Down, 208},
      {Key::F1, 187},
      {Key::F2, 188},
      {Key::F10, 196},
      {Key::Del, 211},
      {Key::Home, 199},
      {Key::End, 207},
      {Key::PgUp, 201},
      {Key::Ins, 210},
      // Alt-Q would be 144 and Alt-X 173 as 128 + scan code: the letters É and ¡.
      {Key::AltQ, key::kNone},
      {Key::AltX, key::kNone},
      {Key::F11, key::kNone},
      {Key::ShiftTab, key::kNone},
  };
  for (const auto& e : extended) {
    sys.keyboard.Press(e.key);
    EXPECT_EQ(GetKey(), e.code) << static_cast<int>(e.code);
    EXPECT_EQ(sys.keyboard.Remaining(), 0u);  // the scan code was taken with its zero
  }
  // Scan codes no named key has: the keypad's minus and centre, one from 128 up, the unnamed key;
  // and the scan code 255 of a typed character that code page 437 cannot hold.
  sys.keyboard.Type(std::string_view("\0\x4A\0\x4C\0\xC8\0\x7F", 8))
      .Script({std::string_view("\0\xFF", 2)});
  // Each zero and its scan code count as one key, so four reads use up the eight bytes and the
  // fifth gets the pair with 255.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GetKey(), key::kNone) << i;
  EXPECT_EQ(GetKey(), key::kUnheld);
  // A typed character from 128 up is returned unchanged.
  sys.keyboard.Type("\xC8").Type("\x90").Type("a").Press(Key::Enter);
  // 0xC8 is 200, the same number that Up folds into, so a caller cannot tell the two apart by the
  // code.
  EXPECT_EQ(GetKey(), 200);
  EXPECT_EQ(GetKey(), 144);
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_EQ(GetKey(), 13);
}

// Alt and a letter changes no menu, no field and no question, but it is a key for "any key".
TEST_F(KeysTest, AnUnnamedExtendedKeyIsIgnoredExceptAsAnyKey) {
  DefineWindow(StatusWindow, "", 1, 1, 80, 25, 3, 0, 0, false);
  BarMenu menu{2, {BarMenuItem{11, "ADD", "Add."}, BarMenuItem{29, "QUIT", "Quit."}}};
  sys.keyboard.Press(Key::AltQ).Press(Key::AltX).Press(Key::Enter);
  int current = 1;
  ChooseMenuItem(StatusWindow, menu, current, true);
  EXPECT_EQ(current, 1);

  std::string text = "Smith";
  KeyCode exit = 0;
  sys.keyboard.Press(Key::AltQ).Press(Key::AltX).Press(Key::Tab);
  EditField(text, 20, 10, 5, kTextKeys, kFieldExitKeys, exit);
  EXPECT_EQ(text, "Smith");
  EXPECT_EQ(exit, key::kTab);
  // Checked before the question below, which beeps at every read and would spoil the count.
  EXPECT_EQ(sys.speaker.Beeps(), 0);  // ignored, not refused

  sys.keyboard.Press(Key::AltQ).Press(Key::AltX).Type("n");
  EXPECT_FALSE(AskYesNo("Delete current record [y/n]? "));

  sys.keyboard.Press(Key::AltX).Type("q");
  ShowError("[008] - Item not found, check entry and retry", false);
  // Alt-X alone satisfied the message and both its bytes were taken; the q is still waiting.
  EXPECT_EQ(sys.keyboard.Remaining(), 1u);
}

TEST_F(KeysTest, AbortKeysAndALostTerminalEndTheProgramThroughTheExitHandlers) {
  const struct {
    const char* name;
    std::function<void(testing::FakeKeyboard&)> script;
  } aborts[] = {
      {"Ctrl-C", [](testing::FakeKeyboard& k) { k.Press(Key::CtrlC); }},
      {"Ctrl-Break", [](testing::FakeKeyboard& k) { k.Type(std::string_view("\0\0", 2)); }},
      {"terminal gone", [](testing::FakeKeyboard& k) { k.Gone(); }},
      {"end asked for", [](testing::FakeKeyboard& k) { k.Abort(); }},
  };
  for (const auto& a : aborts) {
    SCOPED_TRACE(a.name);
    handler_runs = 0;
    // Installed afresh in each round. The count of exactly 1 also shows that the handler of an
    // earlier round does not run again.
    platform::InstallExitHandler(CountingHandler);
    // Leaves a small window, other colours and a filled bottom row behind, so the closing text
    // comes out right only if ending the program resets window and colours and clears row 25.
    Screen().SetWindow(10, 10, 30, 12);
    Screen().SetAttribute(0xCE);
    Screen().SetWindow(1, 25, 80, 25);
    Screen().Write(std::string(79, 'x'));
    Screen().SetWindow(10, 10, 30, 12);
    a.script(sys.keyboard);
    EXPECT_PROGRAM_ENDS(GetKey());
    EXPECT_EQ(handler_runs, 1);
    EXPECT_EQ(RowText(sys.screen, 25), "Program terminated by user");
    EXPECT_TRUE(testing::AllAttributes(sys.screen, 25, 1, 80, 0x07));
  }
}

TEST_F(KeysTest, InsideTheExitHandlersALostTerminalReadsAsEsc) {
  platform::InstallExitHandler(ReadingHandler);
  sys.keyboard.Press(Key::CtrlC).Gone().Abort();
  // Installed a second time so that two reads happen during the end: one meets the lost terminal,
  // the other the request to end, and both must give 27, Esc.
  platform::InstallExitHandler(ReadingHandler);
  EXPECT_PROGRAM_ENDS(GetKey());
  EXPECT_EQ(keys_read_in_handler, (std::vector<KeyCode>{27, 27}));
}

TEST_F(KeysTest, CtrlCEndsTheProgramAtEveryKindOfWait) {
  const TextWindow status = [] {
    TextWindow w;
    DefineWindow(w, "", kStatusLayout, false);
    return w;
  }();
  BarMenu menu{2, {BarMenuItem{11, "ADD", "Add."}, BarMenuItem{29, "QUIT", "Quit."}}};
  // Each wait first takes a key that does not end it, where there is one.
  const struct {
    const char* name;
    // A key that the wait must survive. The error message has none, because any key would end it.
    std::string_view before;
    std::function<void()> wait;
  } waits[] = {
      {"menu", "x",
       [&] {
         int current = 1;
         ChooseMenuItem(status, menu, current, true);
       }},
      {"field", "x",
       [] {
         std::string text = "abc";
         KeyCode exit = 0;
         EditField(text, 5, 10, 5, kTextKeys, kFieldExitKeys, exit);
       }},
      {"question", "x", [] { AskYesNo("Delete current record [y/n]? "); }},
      {"error", "", [] { ShowError("[008] - Item not found, check entry and retry", true); }},
  };
  // The question and the error message write to the shared message window, so it is set before any
  // wait runs.
  StatusWindow = status;
  SetMessageWindow(StatusWindow);
  for (const auto& w : waits) {
    SCOPED_TRACE(w.name);
    handler_runs = 0;
    platform::InstallExitHandler(CountingHandler);
    sys.keyboard.Type(w.before).Press(Key::CtrlC);
    EXPECT_PROGRAM_ENDS(w.wait());
    EXPECT_EQ(handler_runs, 1);
    // Zero means that the x was read and passed over and that the wait went on to read Ctrl-C.
    EXPECT_EQ(sys.keyboard.Remaining(), 0u);
  }
}

TEST_F(KeysTest, BeepIsOneToneOf220HertzFor200Milliseconds) {
  Beep();
  EXPECT_EQ(sys.speaker.tones, (std::vector<platform::Tone>{{220, 200}}));
}

TEST_F(KeysTest, HidingTheCursorSavesItsShapeForTheNextShow) {
  // Two shapes are tried, so restoring one fixed shape would fail: {6, 7} goes to {32, 0} and back
  // to {6, 7}, then {0, 13} does the same.
  for (const platform::CursorShape shape :
       {platform::CursorShape{6, 7}, platform::CursorShape{0, 13}}) {
    sys.screen.SetCursorShape(shape);
    SetCursor(1);
    EXPECT_EQ(sys.screen.GetCursorShape(), (platform::CursorShape{32, 0}));
    EXPECT_FALSE(sys.screen.CursorVisible());
    SetCursor(2);  // any other mode does nothing
    EXPECT_EQ(sys.screen.GetCursorShape(), (platform::CursorShape{32, 0}));
    SetCursor(0);
    EXPECT_EQ(sys.screen.GetCursorShape(), shape);
  }
}

}  // namespace
}  // namespace kinfolio
