/*
 * Converts text between character sets: single-byte and UTF-16 texts into UTF-8, and UTF-8 into
 * the book's code page 437. Utf8ToBookText and IsUtf8 both rest on TakeCharacter, which removes at
 * least one byte per call, so their loops end on malformed input too. Bad input is replaced or
 * read another way; no function here reports an error.
 */
#include "exchange/letters.h"

#include <array>
#include <optional>

#include "exchange/book_letters.h"
#include "text/cp437.h"

namespace kinfolio::exchange {

namespace {

// Stands in for what has no character, such as a lone UTF-16 surrogate.
constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 0x80..0x9F; the five bytes it leaves undefined are U+FFFD.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,  //
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,  //
};

// Mac OS Roman 0x80..0xFF, the text of classic Mac programs (Excel's "CSV (Macintosh)").
constexpr std::array<char32_t, 128> kMacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  //
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  //
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  //
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  //
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  //
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  //
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  //
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  //
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  //
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  //
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  //
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  //
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  //
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  //
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  //
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  //
};

// Outside 0x80 to 0x9F the byte is its own code point: 0xE9 gives U+00E9, while 0x80 gives U+20AC
// from the table.
char32_t Windows1252(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kWindows1252High[byte - 0x80];
  return byte;
}

// ISO-8859-15 differs from ISO-8859-1 in eight places.
char32_t Latin9(unsigned char byte) {
  switch (byte) {
    case 0xA4:
      return 0x20AC;
    case 0xA6:
      return 0x0160;
    case 0xA8:
      return 0x0161;
    case 0xB4:
      return 0x017D;
    case 0xB8:
      return 0x017E;
    case 0xBC:
      return 0x0152;
    case 0xBD:
      return 0x0153;
    case 0xBE:
      return 0x0178;
    default:
      return byte;
  }
}

// The bytes a text field holds: the symbols of 1 to 31 and 127 are left out, since the report and
// the printer send those bytes on as the control characters they also are.
bool BookByte(std::optional<std::uint8_t> byte) {
  return byte && *byte >= 32 && *byte != 127;
}

// Continuation bytes have the top bits 10, which is 0x80 to 0xBF.
bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

// `text` must not be empty, as its first byte is read at once. For E2 82 AC, `cp` goes from 0x2 to
// 0x82 to 0x20AC, and three bytes are removed.
char32_t TakeCharacter(std::string_view& text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  int length = 0;
  char32_t cp = 0;
  // The smallest code point that needs this many bytes. E0 80 AF decodes to 0x2F, below 0x800, and
  // is refused as overlong.
  char32_t least = 0;
  if (lead < 0x80) {
    text.remove_prefix(1);
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // 0xC0 and 0xC1 could start overlong forms only, so they are no lead bytes here.
    length = 2, cp = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, least = 0x10000;
  }
  // `length` is still 0 for a byte that can't lead a sequence. The size test keeps the loop below
  // within the text.
  bool valid = length > 0 && text.size() >= static_cast<std::size_t>(length);
  for (int i = 1; valid && i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    valid = IsContinuation(next);
    cp = (cp << 6) | (next & 0x3F);
  }
  if (valid && cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
    text.remove_prefix(static_cast<std::size_t>(length));
    return cp;
  }
  // Only the first byte goes, so those after it get their own try: E9 41 gives U+00E9 and then
  // "A".
  text.remove_prefix(1);
  return Windows1252(lead);
}

BookText Utf8ToBookText(std::string_view utf8) {
  BookText result;
  result.Bytes.reserve(utf8.size());
  while (!utf8.empty()) {
    const char32_t cp = TakeCharacter(utf8);
    if (cp >= 0x20 && cp < 0x7F) {
      result.Bytes += static_cast<char>(cp);
    } else if (cp == '\n' || cp == '\r' || cp == '\t') {
      // One blank for each, so CR LF becomes two. `Exact` stays true.
      result.Bytes += ' ';
    } else if (const std::optional<std::uint8_t> byte = Cp437FromUnicode(cp); BookByte(byte)) {
      result.Bytes += static_cast<char>(*byte);
    } else {
      // The nearest letters can be more than one, so the result can have more bytes than the text
      // has characters; callers that check a length must use the result's.
      result.Bytes += NearestBookLetters(cp).value_or("?");
      result.Exact = false;
    }
  }
  return result;
}

std::string ByteTextToUtf8(std::string_view text, ByteCharset charset) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (charset) {
      case ByteCharset::kLatin1:
        // ISO-8859-1 needs no table: each byte is its own code point.
        AppendUtf8(out, byte);
        break;
      case ByteCharset::kLatin9:
        AppendUtf8(out, Latin9(byte));
        break;
      case ByteCharset::kWindows1252:
        AppendUtf8(out, Windows1252(byte));
        break;
      case ByteCharset::kMacRoman:
        AppendUtf8(out, byte < 0x80 ? byte : kMacRomanHigh[byte - 0x80]);
        break;
    }
  }
  return out;
}

// An empty text counts as UTF-8.
bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80) {
      text.remove_prefix(1);
      continue;
    }
    // TakeCharacter takes a byte from 0x80 up alone only where it starts no valid sequence.
    const std::size_t before = text.size();
    TakeCharacter(text);
    if (before - text.size() == 1) return false;
  }
  return true;
}

std::string Utf16ToUtf8(std::string_view bytes, ByteOrder order) {
  std::string out;
  // A unit of two bytes takes up to three in UTF-8, hence half as much again.
  out.reserve(bytes.size() + bytes.size() / 2);
  const auto unit = [&](std::size_t at) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return order == ByteOrder::kLittleEndian ? first | (second << 8) : (first << 8) | second;
  };
  std::size_t at = 0;
  for (; at + 1 < bytes.size(); at += 2) {
    const char32_t high = unit(at);
    // Needs a whole second unit after this one; a high surrogate at the very end falls through to
    // the replacement.
    if (high >= 0xD800 && high <= 0xDBFF && at + 3 < bytes.size()) {
      const char32_t low = unit(at + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
        AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
        // Together with the step of the loop this passes all four bytes of the pair.
        at += 2;
        continue;
      }
    }
    // Only the lone unit is replaced; the one after it is read afresh in the next round.
    AppendUtf8(out, high >= 0xD800 && high <= 0xDFFF ? kReplacement : high);
  }
  if (at < bytes.size()) AppendUtf8(out, kReplacement);
  return out;
}

}  // namespace kinfolio::exchange
