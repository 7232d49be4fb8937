#include "exchange/letters.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp437.h"

namespace kinfolio::exchange {
namespace {

TEST(Letters, EveryBookByteComesBackFromItsUtf8) {
  for (int byte = 32; byte < 256; ++byte) {
    if (byte == 127) continue;
    const std::string text(1, static_cast<char>(byte));
    const BookText back = Utf8ToBookText(Cp437ToUtf8(text));
    EXPECT_TRUE(back.Exact) << byte;
    EXPECT_EQ(back.Bytes, text) << byte;
  }
}

TEST(Letters, Utf8ToBookText) {
  struct Case {
    const char* utf8;
    const char* bytes;
    bool exact;
  };
  const Case cases[] = {
      {"Müller", "M\x81ller", true},
      {"Jörg Hélène Élise", "J\x94rg H\x82l\x8ane \x90lise", true},
      {"Straße Ñ å Æ", "Stra\xe1\x65 \xa5 \x86 \x92", true},
      {"Ólafsson", "Olafsson", false},               // Ó is not in code page 437: its base letter
      {"Dvořák Łukasz", "Dvor\xa0k Lukasz", false},  // á is in it
      {"O’Brien – “Jo”", "O'Brien - \"Jo\"", false},
      {"5 €", "5 ?", false},
      {"😀 漢", "? ?", false},
      {"a\nb\tc", "a b c", true},
      {"\x1b[31m", "?[31m", false},   // a control character never reaches the book,
      {"§ ¶ ♪ ⌂", "? ? ? ?", false},  // nor the symbols of its bytes
      {"caf\xe9", "caf\x82", true},   // not UTF-8: read as Windows-1252
      {"\xc3", "A", false},           // a cut sequence: Windows-1252 Ã, then its base letter
  };
  for (const Case& c : cases) {
    const BookText text = Utf8ToBookText(c.utf8);
    EXPECT_EQ(text.Bytes, c.bytes) << c.utf8;
    EXPECT_EQ(text.Exact, c.exact) << c.utf8;
  }
}

TEST(Letters, ByteCharsets) {
  EXPECT_EQ(ByteTextToUtf8("M\xfcller \xa4", ByteCharset::kLatin1), "Müller ¤");
  EXPECT_EQ(ByteTextToUtf8("M\xfcller \xa4", ByteCharset::kLatin9), "Müller €");
  EXPECT_EQ(ByteTextToUtf8("\x93x\x94 \x80", ByteCharset::kWindows1252), "“x” €");
}

}  // namespace
}  // namespace kinfolio::exchange
