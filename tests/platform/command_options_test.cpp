/*
 * Checks ReadOptions by flattening the items it returns into one line of text and comparing that
 * with the expected line. The table of cases runs once as the environment stands and once more
 * with POSIXLY_CORRECT set, with the same results expected. A second test compares addresses to
 * show that the values are views into the caller's words.
 */
#include "platform/command_options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <string>
#include <vector>

namespace kinfolio::platform {
namespace {

// An item's Option is an index into this array. The last two names share "qui", so --quie can only
// be quiet while --qu fits both and is refused.
constexpr std::array kOptions = {
    LongOption{"sync", OptionValue::kValue},
    LongOption{"import", OptionValue::kValueAndWord},
    LongOption{"quiet"},
    LongOption{"quit"},
};

// The items read from `arguments`, one word each: long:NAME=VALUE[+WORD] (^ when the value was
// the next word), short:L, other:W, end:W, unknown:W, novalue:NAME, each then @ and its Source.
std::string Read(const std::vector<std::string_view>& arguments) {
  std::string text;
  for (const OptionWord& item : ReadOptions(arguments, kOptions, "h")) {
    if (!text.empty()) text += " ";
    switch (item.What) {
      case OptionWord::Kind::kLong:
        text += "long:" + std::string(kOptions[item.Option].Name);
        // An option that takes nothing shows as its bare name, so --quie gives long:quiet.
        if (kOptions[item.Option].Takes != OptionValue::kNone) {
          text += (item.ValueApart ? "^" : "=") + std::string(item.Value);
        }
        // The extra word may be absent, as when --import=csv comes last, and it is taken even if
        // it starts with a dash: -x.csv, or a -- that would otherwise end the options.
        if (item.Word) text += "+" + std::string(*item.Word);
        break;
      case OptionWord::Kind::kShort:
        text += std::string("short:") + item.Letter;
        break;
      case OptionWord::Kind::kOther:
        text += "other:" + std::string(item.Value);
        break;
      case OptionWord::Kind::kAfterEnd:
        text += "end:" + std::string(item.Value);
        break;
      case OptionWord::Kind::kUnknown:
        // The refused word shows only as the Source after the @, as in unknown@--qu.
        text += "unknown";
        break;
      case OptionWord::Kind::kNoValue:
        text += "novalue:" + std::string(kOptions[item.Option].Name);
        break;
    }
    text += "@" + std::string(item.Source);
  }
  return text;
}

TEST(ReadOptionsTest, ReadsTheWordsInTheirOrderAsGetoptLongDoes) {
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
      {{"/D3", "--sync=a", "/Fb"}, "other:/D3@/D3 long:sync=a@--sync=a other:/Fb@/Fb"},
      {{"--sync", "--quiet", "/I"}, "long:sync^--quiet@--sync other:/I@/I"},
      {{"--sy=a", "--quie"}, "long:sync=a@--sy=a long:quiet@--quie"},
      {{"--import=csv", "-x.csv", "--quiet"},
       "long:import=csv+-x.csv@--import=csv long:quiet@--quiet"},
      {{"--import", "csv", "--"}, "long:import^csv+--@--import"},
      {{"--import=csv"}, "long:import=csv@--import=csv"},
      {{"/I", "--", "--quiet", "/D3"}, "other:/I@/I end:--quiet@--quiet end:/D3@/D3"},
      {{"-", "-h"}, "other:-@- short:h@-h"},
      // The first word that is no option ends the reading.
      {{"--qu", "/D3"}, "unknown@--qu"},  // quiet or quit
      {{"--quiet=1", "--sync"}, "unknown@--quiet=1"},
      {{"/D3", "-x", "--bogus"}, "other:/D3@/D3 unknown@-x"},
      {{"--bogus", "--sync"}, "unknown@--bogus"},
      {{"/D3", "--sync"}, "other:/D3@/D3 novalue:sync@--sync"},
      {{}, ""},
  };
  for (const bool posix : {false, true}) {
    // With this variable getopt_long stops at the first word that is no option. The expected items
    // stay the same, so a leading /D3 must not hide the --sync=a after it.
    if (posix) {
      ASSERT_EQ(setenv("POSIXLY_CORRECT", "1", 1), 0);
    }
    for (const auto& [arguments, items] : cases) {
      SCOPED_TRACE(::testing::PrintToString(arguments) + (posix ? " POSIXLY_CORRECT" : ""));
      EXPECT_EQ(Read(arguments), items);
    }
  }
  unsetenv("POSIXLY_CORRECT");
}

// The views point into the words given, not into copies that are gone.
TEST(ReadOptionsTest, TheViewsAreOfTheWordsGiven) {
  const std::string sync = "--sync=folder";
  const std::string other = "/Fbook";
  const std::vector<std::string_view> arguments = {sync, other};
  const std::vector<OptionWord> items = ReadOptions(arguments, kOptions, "");
  ASSERT_EQ(items.size(), 2u);
  // "--sync=" is 7 characters long, so the value has to start at that offset of the original
  // string.
  EXPECT_EQ(items[0].Value.data(), sync.data() + 7);
  EXPECT_EQ(items[1].Value.data(), other.data());
}

}  // namespace
}  // namespace kinfolio::platform
