#include "text/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kinfolio {
namespace {

// Each byte's glyph leads back to that byte; the blank of byte 0 leads to the space, 32.
TEST(Cp437FromUnicode, IsTheReverseOfTheGlyphTable) {
  for (int byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(Cp437FromUnicode(kCp437Unicode[byte]), std::optional<std::uint8_t>(byte));
  }
  EXPECT_EQ(Cp437FromUnicode(U' '), std::optional<std::uint8_t>(32));
}

TEST(Cp437FromUnicode, HasNoByteForControlsOrCharactersOutsideTheCodePage) {
  for (char32_t control = 0; control < 32; ++control) {
    SCOPED_TRACE(static_cast<int>(control));
    EXPECT_EQ(Cp437FromUnicode(control), std::nullopt);
  }
  for (const char32_t outside :
       {U'\x7F', U'\x80', U'€', U'Ó', U'ø', U'Ł', U'中', U'\U0001F600', U'\uFFFD', U'\x10FFFF'}) {
    SCOPED_TRACE(static_cast<std::uint32_t>(outside));
    EXPECT_EQ(Cp437FromUnicode(outside), std::nullopt);
  }
}

TEST(Cp437ToUtf8, WritesEachByteAsItsGlyph) {
  EXPECT_EQ(Cp437ToUtf8("Ann Lee, 12 High St."), "Ann Lee, 12 High St.");
  EXPECT_EQ(Cp437ToUtf8("M\x81ller J\x94rg H\x82l\x8Ane \x90lise \xE1"),
            "Müller Jörg Hélène Élise ß");
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB\x01\x7F\xFF"), "╔═╗☺⌂\u00A0");
  EXPECT_EQ(Cp437ToUtf8(""), "");
}

// The accented letters of the code page, written here as Unicode, and their base letters.
TEST(Cp437Fold, GivesEachAccentedLetterItsBaseLetter) {
  const std::u32string_view letters = U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜáíóúñÑß";
  const std::string_view bases = "CUEAAAACEEEIIIAAEAAOOOUUYOUAIOUNNS";
  ASSERT_EQ(letters.size(), bases.size());
  for (std::size_t i = 0; i < letters.size(); ++i) {
    SCOPED_TRACE(static_cast<std::uint32_t>(letters[i]));
    const std::optional<std::uint8_t> byte = Cp437FromUnicode(letters[i]);
    ASSERT_TRUE(byte.has_value());
    EXPECT_EQ(kCp437Fold[*byte], static_cast<std::uint8_t>(bases[i]));
  }
}

// ASCII folds as names were always upper-cased (a..z to A..Z, nothing else), so plain names keep
// their order.
TEST(Cp437Fold, UpperCasesOnlyTheAsciiLetters) {
  for (int byte = 0; byte < 128; ++byte) {
    SCOPED_TRACE(byte);
    const int upper = byte >= 'a' && byte <= 'z' ? byte - 32 : byte;
    EXPECT_EQ(kCp437Fold[byte], upper);
  }
}

TEST(Cp437Fold, KeepsEveryByteThatIsNoLatinLetter) {
  for (const char32_t glyph :
       {U'¢', U'£', U'¥', U'₧', U'ƒ', U'ª', U'º', U'¿', U'½', U'«', U'»', U'░',     U'╔',
        U'█', U'α', U'Γ', U'π', U'Σ', U'µ', U'Ω', U'≡', U'±', U'°', U'²', U'\u00A0'}) {
    SCOPED_TRACE(static_cast<std::uint32_t>(glyph));
    const std::uint8_t byte = Cp437FromUnicode(glyph).value();
    EXPECT_EQ(kCp437Fold[byte], byte);
  }
}

TEST(FoldText, FoldsEveryByteOfAName) {
  EXPECT_EQ(FoldText("M\x81ller"), "MULLER");
  EXPECT_EQ(FoldText("\x90lise"), "ELISE");
  EXPECT_EQ(FoldText("Stra\xE1"
                     "e 1/2 \x9B"),
            "STRASE 1/2 \x9B");
  EXPECT_EQ(FoldText("de Vries-"), "DE VRIES-");
}

// Letters and symbols are typed keys; frames, the blank of 255 and ASCII are not.
TEST(IsTypedCp437Letter, TakesTheLettersAndSymbolsButNotTheFramesOrTheLastBlank) {
  for (const char32_t typed : {U'Ç', U'é', U'ß', U'»', U'α', U'±', U'■'}) {
    SCOPED_TRACE(static_cast<std::uint32_t>(typed));
    EXPECT_TRUE(IsTypedCp437Letter(Cp437FromUnicode(typed).value()));
  }
  for (const char32_t refused : {U'░', U'╗', U'═', U'▀', U'\u00A0', U'A', U'~', U'⌂', U'☺'}) {
    SCOPED_TRACE(static_cast<std::uint32_t>(refused));
    EXPECT_FALSE(IsTypedCp437Letter(Cp437FromUnicode(refused).value()));
  }
}

}  // namespace
}  // namespace kinfolio
