#include "exchange/letters.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <map>
#include <optional>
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

// The text of `bytes` in `charset` as glibc's iconv(3) makes it UTF-8, or nothing where it
// refuses them.
std::optional<std::string> IconvUtf8(const char* charset, std::string bytes) {
  const iconv_t converter = iconv_open("UTF-8", charset);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(bytes.size() * 4 + 4, '\0');
  char* in = bytes.data();
  std::size_t in_left = bytes.size();
  char* to = out.data();
  std::size_t to_left = out.size();
  const std::size_t done = iconv(converter, &in, &in_left, &to, &to_left);
  iconv_close(converter);
  if (done == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - to_left);
  return out;
}

// The tables of the single-byte charsets beside glibc's iconv, byte by byte: the same character
// but where glibc refuses the five bytes Windows-1252 leaves undefined (the table gives U+FFFD,
// which the book stores as "?") and in two places of Mac OS Roman, where glibc has U+0394 and
// U+E01E for Apple's U+2206 (increment) and U+F8FF (its logo); neither of either pair has a
// byte in code page 437, so the book stores "?" for both. UTF-16 agrees in every character of
// the Basic Multilingual Plane outside the surrogates, in both byte orders.
TEST(Letters, ByteCharsetsAndUtf16AgreeWithIconv) {
  if (!IconvUtf8("WINDOWS-1252", "a")) GTEST_SKIP() << "no iconv module for Windows-1252";
  const std::map<int, std::string> refused_1252 = {
      {0x81, "\uFFFD"}, {0x8D, "\uFFFD"}, {0x8F, "\uFFFD"}, {0x90, "\uFFFD"}, {0x9D, "\uFFFD"}};
  const std::map<int, std::string> other_mac = {{0xC6, "\u2206"}, {0xF0, "\uF8FF"}};
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    const std::string table_1252 = ByteTextToUtf8(one, ByteCharset::kWindows1252);
    const std::optional<std::string> iconv_1252 = IconvUtf8("WINDOWS-1252", one);
    if (refused_1252.contains(byte)) {
      EXPECT_FALSE(iconv_1252) << byte;
      EXPECT_EQ(table_1252, refused_1252.at(byte)) << byte;
      EXPECT_EQ(Utf8ToBookText(table_1252).Bytes, "?") << byte;
    } else {
      EXPECT_EQ(iconv_1252, table_1252) << byte;
    }
    const std::string table_mac = ByteTextToUtf8(one, ByteCharset::kMacRoman);
    const std::optional<std::string> iconv_mac = IconvUtf8("MACINTOSH", one);
    if (other_mac.contains(byte)) {
      EXPECT_EQ(table_mac, other_mac.at(byte)) << byte;
      ASSERT_TRUE(iconv_mac) << byte;
      EXPECT_NE(iconv_mac, table_mac) << byte;
      EXPECT_EQ(Utf8ToBookText(*iconv_mac).Bytes, Utf8ToBookText(table_mac).Bytes) << byte;
    } else {
      EXPECT_EQ(iconv_mac, table_mac) << byte;
    }
  }
  std::string little;
  std::string big;
  for (char32_t cp = 1; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    little += {static_cast<char>(cp & 0xFF), static_cast<char>(cp >> 8)};
    big += {static_cast<char>(cp >> 8), static_cast<char>(cp & 0xFF)};
  }
  EXPECT_EQ(IconvUtf8("UTF-16LE", little), Utf16ToUtf8(little, ByteOrder::kLittleEndian));
  EXPECT_EQ(IconvUtf8("UTF-16BE", big), Utf16ToUtf8(big, ByteOrder::kBigEndian));
}

}  // namespace
}  // namespace kinfolio::exchange
