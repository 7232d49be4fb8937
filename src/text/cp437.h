#pragma once
// Code page 437: the PC's glyph for every byte, as Unicode, and the nearest ASCII for terminals
// whose locale is not UTF-8; the byte of a Unicode character; the letters people's names are
// ordered and searched by.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/key_code.h"

namespace kinfolio {

// Unicode code point of each CP437 glyph. 0 shows as a blank; 1 to 31 are the PC's symbols.
inline constexpr std::array<char32_t, 256> kCp437Unicode = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0-7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8-15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16-23
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24-31: arrows
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 32-127: ASCII
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  //
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  //
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  //
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  //
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  //
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 127: house
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128-175: letters
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176-223: shades and
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // box drawing; 186 ║,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 187 ╗, 188 ╝, 196 ─,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200 ╚, 201 ╔, 205 ═,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 217 ┘
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224-255: Greek, maths
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// The nearest ASCII character: + - | for frames, < > ^ v for arrows, ? for the rest.
constexpr char Cp437Ascii(std::uint8_t byte) {
  if (byte >= 32 && byte <= 126) return static_cast<char>(byte);
  switch (byte) {
    case 0:
    case 255:
      return ' ';
    case 16:
    case 26:
      return '>';
    case 17:
    case 27:
      return '<';
    case 24:
    case 30:
      return '^';
    case 25:
    case 31:
      return 'v';
    case 18:
    case 179:
    case 186:
      return '|';
    case 29:
    case 196:
    case 205:
      return '-';
    default:
      break;
  }
  if (byte >= 180 && byte <= 218) return '+';
  if ((byte >= 176 && byte <= 178) || (byte >= 219 && byte <= 223)) return '#';
  return '?';
}

// Appends the UTF-8 bytes of a code point.
inline void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// CP437 bytes as UTF-8 text, each byte as its glyph.
inline std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) AppendUtf8(out, kCp437Unicode[static_cast<std::uint8_t>(c)]);
  return out;
}

namespace cp437_detail {

struct GlyphByte {
  char32_t glyph;
  std::uint8_t byte;
};

// Every glyph with its byte, sorted by code point. The blank of byte 0 is left out: U+0020 is 32.
constexpr std::array<GlyphByte, 255> SortedGlyphs() {
  std::array<GlyphByte, 255> rows{};
  for (std::size_t byte = 1; byte < kCp437Unicode.size(); ++byte) {
    rows[byte - 1] = {kCp437Unicode[byte], static_cast<std::uint8_t>(byte)};
  }
  std::sort(rows.begin(), rows.end(),
            [](const GlyphByte& a, const GlyphByte& b) { return a.glyph < b.glyph; });
  return rows;
}

inline constexpr std::array<GlyphByte, 255> kSortedGlyphs = SortedGlyphs();

constexpr bool GlyphsAreDistinct() {
  for (std::size_t i = 1; i < kSortedGlyphs.size(); ++i) {
    if (kSortedGlyphs[i - 1].glyph == kSortedGlyphs[i].glyph) return false;
  }
  return true;
}
static_assert(GlyphsAreDistinct(), "each glyph but the blank belongs to one byte");

}  // namespace cp437_detail

// The CP437 byte whose glyph is the code point, or nothing when code page 437 has no such glyph.
// Control characters (U+0000..U+001F, U+007F) have none: bytes 1 to 31 are the PC's symbols.
constexpr std::optional<std::uint8_t> Cp437FromUnicode(char32_t cp) {
  const auto& rows = cp437_detail::kSortedGlyphs;
  const auto* row =
      std::lower_bound(rows.begin(), rows.end(), cp,
                       [](const cp437_detail::GlyphByte& r, char32_t c) { return r.glyph < c; });
  if (row == rows.end() || row->glyph != cp) return std::nullopt;
  return row->byte;
}

// The bytes a person types into a text field as one key beyond ASCII: the accented letters,
// currency signs and punctuation of 128..175, and the Greek letters and mathematical signs of
// 224..254. The shades and frames of 176..223 are left out (187..211 are also the codes of the
// named extended keys), and so is 255, a blank that cannot be told from a space.
constexpr bool IsTypedCp437Letter(std::uint8_t byte) {
  return (byte >= 128 && byte <= 175) || (byte >= 224 && byte <= 254);
}

namespace cp437_detail {

struct LetterRow {
  std::uint8_t byte;
  char base;
};

// The letters beyond ASCII that have a Latin base letter. Ligatures and sharp s are taken as their
// first letter, so that one byte stays one letter. Greek letters, the florin sign and the ordinal
// indicators keep their own bytes.
inline constexpr auto kLetterRows = std::to_array<LetterRow>({
    {128, 'C'},  // Ç
    {129, 'U'},  // ü
    {130, 'E'},  // é
    {131, 'A'},  // â
    {132, 'A'},  // ä
    {133, 'A'},  // à
    {134, 'A'},  // å
    {135, 'C'},  // ç
    {136, 'E'},  // ê
    {137, 'E'},  // ë
    {138, 'E'},  // è
    {139, 'I'},  // ï
    {140, 'I'},  // î
    {141, 'I'},  // ì
    {142, 'A'},  // Ä
    {143, 'A'},  // Å
    {144, 'E'},  // É
    {145, 'A'},  // æ
    {146, 'A'},  // Æ
    {147, 'O'},  // ô
    {148, 'O'},  // ö
    {149, 'O'},  // ò
    {150, 'U'},  // û
    {151, 'U'},  // ù
    {152, 'Y'},  // ÿ
    {153, 'O'},  // Ö
    {154, 'U'},  // Ü
    {160, 'A'},  // á
    {161, 'I'},  // í
    {162, 'O'},  // ó
    {163, 'U'},  // ú
    {164, 'N'},  // ñ
    {165, 'N'},  // Ñ
    {225, 'S'},  // ß
});

constexpr std::array<std::uint8_t, 256> FoldTable() {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    table[byte] = UpperKey(static_cast<KeyCode>(byte));
  }
  for (const LetterRow& row : kLetterRows) table[row.byte] = static_cast<std::uint8_t>(row.base);
  return table;
}

}  // namespace cp437_detail

// The base letter without case of each CP437 byte: a..z as A..Z, é É è ê ë as E, ß as S, æ Æ as
// A, and so on; every other byte is itself. Names are ordered and searched by these letters.
inline constexpr std::array<std::uint8_t, 256> kCp437Fold = cp437_detail::FoldTable();

// The text with each byte replaced by its entry of kCp437Fold.
inline std::string FoldText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(kCp437Fold[static_cast<std::uint8_t>(c)]);
  return out;
}

}  // namespace kinfolio
