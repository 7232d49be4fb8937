/*
 * Checks the conversions between the program's single-byte text and what a terminal can show, and
 * the choice of colour for line output. CellGlyph maps one byte at a time, while LineText and
 * ErrorText convert whole strings and differ in how they treat bytes above 127. Expected results
 * are literal, so a changed mapping shows up here.
 */
#include <gtest/gtest.h>

#include "platform/line_console.h"
#include "platform/terminal_text.h"

namespace kinfolio::platform {
namespace {

TEST(CellGlyph, ShowsFramesAndArrowsAsUnicodeInUtf8Locales) {
  EXPECT_EQ(CellGlyph(201, true), U'╔');
  EXPECT_EQ(CellGlyph(205, true), U'═');
  EXPECT_EQ(CellGlyph(187, true), U'╗');
  EXPECT_EQ(CellGlyph(186, true), U'║');
  EXPECT_EQ(CellGlyph(200, true), U'╚');
  EXPECT_EQ(CellGlyph(188, true), U'╝');
  EXPECT_EQ(CellGlyph(24, true), U'↑');
  EXPECT_EQ(CellGlyph(27, true), U'←');
  EXPECT_EQ(CellGlyph(130, true), U'é');
  EXPECT_EQ(CellGlyph(0, true), U' ');
}

TEST(CellGlyph, ShowsTheNearestAsciiInOtherLocales) {
  // Arrows and frames keep a rough shape in ASCII; bytes with no such likeness, such as 130 and 1,
  // become a question mark.
  const std::pair<std::uint8_t, char32_t> cases[] = {
      {201, '+'}, {187, '+'}, {200, '+'}, {188, '+'}, {218, '+'}, {205, '-'}, {196, '-'},
      {186, '|'}, {179, '|'}, {24, '^'},  {25, 'v'},  {26, '>'},  {27, '<'},  {16, '>'},
      {17, '<'},  {30, '^'},  {31, 'v'},  {65, 'A'},  {0, ' '},   {130, '?'}, {1, '?'},
  };
  for (const auto& [byte, glyph] : cases) {
    EXPECT_EQ(CellGlyph(byte, false), glyph) << "byte " << int{byte};
  }
}

TEST(SizeNotice, NamesTheSizeNeededAndTheSizeThere) {
  EXPECT_EQ(SizeNotice(79, 24), "Kinfolio needs a terminal of at least 80x24; this one is 79x24.");
}

TEST(LineText, TurnsCp437LettersAndFramesIntoUtf8AndKeepsAscii) {
  EXPECT_EQ(LineText("Caf\x82 M\x81ller"), "Café Müller");
  EXPECT_EQ(LineText("\xc9\xcd\xbb"), "╔═╗");
  // Bell, backspace, line feed and carriage return act; other control bytes show as glyphs, so
  // an escape byte in a name never starts a terminal sequence.
  EXPECT_EQ(LineText("a\a\b\r\nb"), "a\a\b\r\nb");
  EXPECT_EQ(LineText("b\x1b[0m\t\x7f"), "b←[0m○⌂");
  // The explicit length keeps the leading zero byte, at which a plain C string would end.
  EXPECT_EQ(LineText(std::string_view("\0x", 2)), " x");
}

TEST(ErrorText, KeepsTheUsersFileNamesAndShowsControlBytes) {
  // The two bytes of the UTF-8 letter pass unchanged, where LineText would read them as two CP437
  // characters.
  EXPECT_EQ(ErrorText("[/tmp/caf\xc3\xa9.dat]\n"), "[/tmp/caf\xc3\xa9.dat]\n");
  EXPECT_EQ(ErrorText("a\x1b[2Jb"), "a←[2Jb");
}

TEST(LineColoursWanted, OnlyOnATerminalAndWithoutNoColor) {
  EXPECT_TRUE(LineColoursWanted(true, nullptr));
  // An empty value counts the same as an unset one.
  EXPECT_TRUE(LineColoursWanted(true, ""));
  EXPECT_FALSE(LineColoursWanted(true, "1"));
  EXPECT_FALSE(LineColoursWanted(false, nullptr));
  EXPECT_FALSE(LineColoursWanted(false, ""));
}

}  // namespace
}  // namespace kinfolio::platform
