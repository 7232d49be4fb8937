#include "screen/keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/windows.h"
#include "platform/program_end.h"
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

TEST_F(KeysTest, ExtendedKeysFoldIntoOneByte) {
  const struct {
    Key key;
    KeyCode code;
  } extended[] = {
      {Key::Left, 203}, {Key::Right, 205}, {Key::Up, 200},   {Key::Down, 208},
      {Key::F2, 188},   {Key::Del, 211},   {Key::Home, 199}, {Key::End, 207},
  };
  for (const auto& e : extended) {
    sys.keyboard.Press(e.key);
    EXPECT_EQ(GetKey(), e.code) << static_cast<int>(e.code);
    EXPECT_EQ(sys.keyboard.Remaining(), 0u);  // the scan code was taken with its zero
  }
  // A scan code from 128 up is kept; a typed character from 128 up is returned unchanged.
  sys.keyboard.Type(std::string_view("\0\xC8", 2)).Type("\xC8").Type("a").Press(Key::Enter);
  EXPECT_EQ(GetKey(), 200);
  EXPECT_EQ(GetKey(), 200);
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_EQ(GetKey(), 13);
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
    platform::InstallExitHandler(CountingHandler);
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
         EditField(text, 5, 10, 5, TextKeys, FieldExitKeys, exit);
       }},
      {"question", "x", [] { AskYesNo("Delete current record [y/n]? "); }},
      {"error", "", [] { ShowError("[008] - Item not found, check entry and retry", true); }},
  };
  StatusWindow = status;
  SetMessageWindow(StatusWindow);
  for (const auto& w : waits) {
    SCOPED_TRACE(w.name);
    handler_runs = 0;
    platform::InstallExitHandler(CountingHandler);
    sys.keyboard.Type(w.before).Press(Key::CtrlC);
    EXPECT_PROGRAM_ENDS(w.wait());
    EXPECT_EQ(handler_runs, 1);
    EXPECT_EQ(sys.keyboard.Remaining(), 0u);
  }
}

TEST_F(KeysTest, BeepIsOneToneOf220HertzFor200Milliseconds) {
  Beep();
  EXPECT_EQ(sys.speaker.tones, (std::vector<platform::Tone>{{220, 200}}));
}

TEST_F(KeysTest, HidingTheCursorSavesItsShapeForTheNextShow) {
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
