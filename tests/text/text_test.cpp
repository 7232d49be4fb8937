/*
 * Checks the string helpers, mostly with tables of inputs and expected results run in a loop. The
 * cases gather at the limits: widths of 0 and above 255, the ends of the 32-bit range, blanks
 * around numbers and characters that border on the letters. Changes of case are expected to leave
 * code page 437 bytes above ASCII alone.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <string>

namespace kinfolio {
namespace {

TEST(FitText, CutsOrPadsToExactlyTheWidth) {
  const struct {
    std::string_view text;
    int width;
    std::string expected;
  } cases[] = {
      {"abc", 5, "abc  "}, {"abcdef", 4, "abcd"}, {"abc", 0, ""}, {"", 2, "  "}, {"abc", 3, "abc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FitText(c.text, c.width), c.expected) << c.text << "/" << c.width;
  // No text grows beyond 255 characters.
  EXPECT_EQ(FitText("x", 300), "x" + std::string(254, ' '));
  EXPECT_EQ(Blanks(300), std::string(255, ' '));
  EXPECT_EQ(Blanks(0), "");
}

// The width is a minimum: 7 at width 2 gains a zero, while 123 at width 2 keeps its three digits.
TEST(NumberText, AddsLeadingZerosAndNeverCuts) {
  const struct {
    std::uint16_t number;
    int width;
    std::string_view expected;
  } cases[] = {
      {7, 2, "07"}, {123, 2, "123"}, {0, 3, "000"}, {42, 0, "42"}, {65535, 1, "65535"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.number, c.width), c.expected) << c.number;
}

// The last digit decides, except for 11, 12 and 13 themselves. The exception does not carry over
// to the hundreds: 111 expects 'st and 112 expects 'nd, so testing number % 100 would fail here.
TEST(OrdinalSuffix, OnlyElevenToThirteenAreExceptions) {
  const struct {
    std::uint16_t number;
    std::string_view suffix;
  } cases[] = {
      {1, "'st"},  {21, "'st"},  {31, "'st"}, {101, "'st"}, {111, "'st"}, {0, "'th"},
      {4, "'th"},  {11, "'th"},  {12, "'th"}, {13, "'th"},  {20, "'th"},  {2, "'nd"},
      {22, "'nd"}, {112, "'nd"}, {23, "'rd"}, {113, "'rd"}, {3, "'rd"},
  };
  for (const auto& c : cases) EXPECT_EQ(OrdinalSuffix(c.number), c.suffix) << c.number;
}

// A code of 0 means success; otherwise it is a 1-based position and the value is 0. Text that ends
// too early gives the position after its end, so "-" gives 2. Decimal input is limited by value
// and hexadecimal by significant digits, which is why $FFFFFFFF passes as -1 while 2147483648
// fails at its tenth digit.
TEST(ParseNumber, GivesTheValueOrThePositionOfTheFirstUnusableCharacter) {
  const struct {
    std::string_view text;
    std::int32_t value;
    std::int16_t code;
  } cases[] = {
      {" 42", 42, 0},
      {"42 ", 0, 3},  // a trailing blank fails
      {"4x2", 0, 2},
      {"", 0, 1},
      {"   ", 0, 4},  // all blanks: the position after them
      {"-17", -17, 0},
      {"+17", 17, 0},
      {"-", 0, 2},
      {" +", 0, 3},
      {"- 5", 0, 2},
      {"12-", 0, 3},
      {"2147483647", 2147483647, 0},
      {"2147483648", 0, 10},
      {"-2147483648", 0, 11},  // the most negative value cannot be entered
      {"99999999999", 0, 10},
      {"0000000000002147483647", 2147483647, 0},
      {"$1F", 31, 0},
      {"$1f", 31, 0},
      {"-$10", -16, 0},
      {"$7FFFFFFF", 2147483647, 0},
      {"$FFFFFFFF", -1, 0},  // all 32 bits are kept
      {"$80000000", -2147483647 - 1, 0},
      {"$000000001", 1, 0},   // leading zeros push no set bit out
      {"$100000000", 0, 10},  // the ninth significant digit
      {"$", 0, 2},
      {"  -$", 0, 5},
      {"$12G", 0, 4},
      {"$ 1", 0, 2},
  };
  for (const auto& c : cases) {
    // No case expects 99, so a result that ParseNumber left unwritten shows up, even where the
    // expected value is 0.
    std::int32_t value = 99;
    std::int16_t code = 99;
    ParseNumber(c.text, value, code);
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(code, c.code) << '"' << c.text << '"';
  }
}

TEST(IsBlankText, OnlyEmptyOrBlankTextsAreBlank) {
  EXPECT_TRUE(IsBlankText(""));
  EXPECT_TRUE(IsBlankText("     "));
  EXPECT_FALSE(IsBlankText("\t"));
  EXPECT_FALSE(IsBlankText("  a  "));
}

TEST(UpperText, ChangesOnlyTheLettersAToZ) {
  // The characters ` and { sit directly before a and after z, so a range check one too wide would
  // change them.
  EXPECT_EQ(UpperText("azAZ 09-!'[`{\x80\x84\xE1"), "AZAZ 09-!'[`{\x80\x84\xE1");
}

TEST(SameWord, IgnoresTheCaseOfAsciiLettersOnly) {
  EXPECT_TRUE(SameWord("Quoted-Printable", "quoted-PRINTABLE"));
  EXPECT_FALSE(SameWord("TEL", "TELX"));
  EXPECT_FALSE(SameWord("\x80", "\x81"));
  EXPECT_FALSE(SameWord("[", "{"));  // 0x5B and 0x7B differ by the case bit, but are no letters
  // The bytes of Ä lie outside ASCII and must pass unchanged; @ comes just before A and guards the
  // lower end of the range.
  EXPECT_EQ(LowerAscii("ÄbC-Z@"), "Äbc-z@");
  EXPECT_EQ(HexDigitValue('f'), 15);
  EXPECT_EQ(HexDigitValue('A'), 10);
  EXPECT_EQ(HexDigitValue('9'), 9);
  EXPECT_EQ(HexDigitValue('g'), -1);
}

}  // namespace
}  // namespace kinfolio
