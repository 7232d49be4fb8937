#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "interactive/interactive_fixture.h"
#include "listing/list_command.h"
#include "store/book_file.h"
#include "store/check.h"

namespace kinfolio::testing {
namespace {

// Types `count` random keys: menu letters, movement and editing keys, Ctrl letters (never
// Ctrl-C), function keys, digits and stars, bytes from 128 up, and now and then a long text.
void TypeRandomKeys(FakeKeyboard& keyboard, std::mt19937& random, int count) {
  constexpr std::array kNamedKeys = {
      Key::F1,        Key::F2,    Key::F3,    Key::F10,   Key::Home,  Key::Up,    Key::PgUp,
      Key::Left,      Key::Right, Key::End,   Key::Down,  Key::PgDn,  Key::Ins,   Key::Del,
      Key::Backspace, Key::Tab,   Key::Enter, Key::Esc,   Key::Space, Key::CtrlA, Key::CtrlD,
      Key::CtrlE,     Key::CtrlF, Key::CtrlG, Key::CtrlS, Key::CtrlX, Key::CtrlY,
  };
  constexpr std::string_view kLetters = "afLqnlsudkebFyYNnxz*0123456789";
  std::uniform_int_distribution<int> kind(0, 99);
  for (int i = 0; i < count; ++i) {
    const int k = kind(random);
    if (k < 40) {
      keyboard.Press(kNamedKeys[random() % kNamedKeys.size()]);
    } else if (k < 85) {
      keyboard.Type(kLetters.substr(random() % kLetters.size(), 1));
    } else if (k < 90) {
      // A Ctrl letter other than Ctrl-C, or another control byte.
      std::uint8_t byte = static_cast<std::uint8_t>(1 + random() % 31);
      if (byte == 3 || byte == 0) byte = 2;
      keyboard.Type(std::string(1, static_cast<char>(byte)));
    } else if (k < 93) {
      keyboard.Type(std::string(1, static_cast<char>(128 + random() % 128)));
    } else if (k < 97) {
      // A whole valid person, as ADD or UPDATE would take it when it lands in Lastname.
      keyboard.Script({"Soak", Key::Tab, "P", Key::Tab, Key::Tab, Key::Tab, "42", Key::Tab,
                       Key::Tab, Key::Tab, "0", Key::Tab, "0", Key::Tab, "0", Key::F2});
    } else {
      std::string text(static_cast<std::size_t>(30 + random() % 60), ' ');
      for (char& c : text) c = static_cast<char>(32 + random() % 95);
      keyboard.Type(text);
    }
  }
}

class SoakTest : public InteractiveTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(SoakTest, RandomKeysLeaveASoundBook) {
  AddPerson({"Adams", "Al", 7, 3, 1950});
  AddPerson({"smith", "john", 0, 0, 0});
  AddPerson({"SMITH", "JOHN", 29, 2, 1996});
  AddPerson({"Young", "Yan", 31, 12, 1711});
  AddPerson({"Moss", "Mo", 20, 11, 1967});
  ShowRecordCount();
  std::mt19937 random(GetParam());
  TypeRandomKeys(sys.keyboard, random, 4000);
  // Back to the main menu from wherever the keys left it, then quit.
  for (int i = 0; i < 12; ++i) sys.keyboard.Script({Key::Esc, "n", "e"});
  sys.keyboard.Type("q");

  int runs = 0;
  while (sys.keyboard.Remaining() > 0 && runs < 10000) {
    ASSERT_NO_THROW(RunMainMenu(RunListCommand));
    ++runs;
  }
  EXPECT_EQ(sys.keyboard.Remaining(), 0u);
  std::string why;
  EXPECT_TRUE(BookIsSound(&why)) << why;
  EXPECT_LE(Header().LiveCount + Header().FreeCount, 255);
  EXPECT_EQ(sys.screen.Window(), (platform::Rect{1, 1, 80, 25}));
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest, ::testing::Values(1u, 2u, 3u, 20261222u));

}  // namespace
}  // namespace kinfolio::testing
