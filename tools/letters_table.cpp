// Writes the table of the book's letters (exchange/book_letters.h reads it) from ICU's Unicode
// data, when the program is built: for every character code page 437 lacks, the code page 437
// bytes it falls to; the ranges of the letters of other scripts, which only a transliteration
// writes in Latin letters; and the letters a letter and a mark compose into. Usage:
// letters_table OUTPUT
//
// A letter with marks falls by its canonical decomposition: the marks are dropped from the last
// until the letter that is left is in the code page (U+1EC5 e with circumflex and tilde gives
// e with circumflex). A letter that has no decomposition into one the code page holds, and the
// punctuation of Latin texts, fall as ICU's Latin-ASCII writes them (L with stroke as L, thorn
// as "Th", the curved quotes as straight ones). Modifier letters and marks standing alone that
// have neither are left out (the half rings that Arabic and Hebrew transliterations write for
// their letters ayn and alef).

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uclean.h>
#include <unicode/uscript.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "text/cp437.h"

namespace {

using kinfolio::Cp437FromUnicode;

// The most bytes a row of the table holds (book_letters::Fall): a character that would fall to
// more ("1/10") has no fall.
constexpr std::size_t kMostBytes = 5;

// The byte of a character code page 437 holds as a letter or sign of text: not its symbols of
// the control characters.
std::optional<std::uint8_t> BookByte(char32_t cp) {
  const std::optional<std::uint8_t> byte = Cp437FromUnicode(cp);
  if (!byte || *byte < 32 || *byte == 127) return std::nullopt;
  return byte;
}

std::vector<char32_t> CodePoints(const icu::UnicodeString& text) {
  std::vector<char32_t> out;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    out.push_back(static_cast<char32_t>(text.char32At(i)));
  }
  return out;
}

// The bytes of a text whose every character is in the code page; nothing otherwise.
std::optional<std::string> BookBytes(const icu::UnicodeString& text) {
  std::string out;
  for (const char32_t cp : CodePoints(text)) {
    const std::optional<std::uint8_t> byte = BookByte(cp);
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
  }
  return out;
}

struct Unicode {
  const icu::Normalizer2* Nfd = nullptr;
  const icu::Normalizer2* Nfc = nullptr;
  std::unique_ptr<icu::Transliterator> LatinAscii;
};

// Thorn as "Th", not "TH": names are written with a capital first letter far more often than in
// capitals alone.
std::string TitleCase(std::string bytes) {
  const bool capitals = bytes.size() > 1 && std::all_of(bytes.begin(), bytes.end(), [](char c) {
                          return c >= 'A' && c <= 'Z';
                        });
  if (capitals) {
    for (std::size_t i = 1; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] + 32);
  }
  return bytes;
}

std::optional<std::string> ByLatinAscii(const Unicode& unicode, char32_t cp) {
  icu::UnicodeString text(static_cast<UChar32>(cp));
  const icu::UnicodeString before = text;
  unicode.LatinAscii->transliterate(text);
  if (text == before) return std::nullopt;
  std::optional<std::string> bytes = BookBytes(text);
  if (bytes && bytes->empty()) return std::nullopt;
  if (bytes) return TitleCase(std::move(*bytes));
  return bytes;
}

// The marks dropped from the last until what is left is one character of the code page; then
// the base letter as Latin-ASCII writes it.
std::optional<std::string> ByDecomposition(const Unicode& unicode, char32_t cp) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString decomposed;
  if (!unicode.Nfd->getDecomposition(static_cast<UChar32>(cp), decomposed)) return std::nullopt;
  decomposed = unicode.Nfd->normalize(decomposed, status);
  const std::vector<char32_t> parts = CodePoints(decomposed);
  for (std::size_t keep = parts.size(); keep >= 1; --keep) {
    icu::UnicodeString kept;
    for (std::size_t i = 0; i < keep; ++i) kept.append(static_cast<UChar32>(parts[i]));
    const icu::UnicodeString composed = unicode.Nfc->normalize(kept, status);
    if (composed.countChar32() != 1) continue;
    if (const std::optional<std::uint8_t> byte = BookByte(composed.char32At(0))) {
      return std::string(1, static_cast<char>(*byte));
    }
    if (keep == 1) return ByLatinAscii(unicode, parts[0]);
  }
  return std::nullopt;
}

bool IsLatinText(UScriptCode script) {
  return script == USCRIPT_LATIN || script == USCRIPT_COMMON || script == USCRIPT_INHERITED;
}

// The script of a letter, or of the base letter a letter with marks decomposes into.
UScriptCode ScriptOf(const Unicode& unicode, char32_t cp) {
  icu::UnicodeString decomposed;
  UChar32 base = static_cast<UChar32>(cp);
  if (unicode.Nfd->getDecomposition(base, decomposed)) base = decomposed.char32At(0);
  UErrorCode status = U_ZERO_ERROR;
  return uscript_getScript(base, &status);
}

bool IsLetterMarkOrDigit(char32_t cp) {
  const auto category = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(cp)));
  return u_isalnum(static_cast<UChar32>(cp)) || category == U_NON_SPACING_MARK ||
         category == U_COMBINING_SPACING_MARK || category == U_ENCLOSING_MARK;
}

bool IsLeftOutWithoutFall(char32_t cp) {
  const auto category = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(cp)));
  return category == U_MODIFIER_LETTER || category == U_MODIFIER_SYMBOL ||
         category == U_NON_SPACING_MARK;
}

// The row's size and bytes: "2, {84, 104}".
std::string RowBytes(const std::string& bytes) {
  std::string out = std::to_string(bytes.size()) + ", {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out += (i == 0 ? "" : ", ") + std::to_string(static_cast<unsigned char>(bytes[i]));
  }
  return out + "}";
}

struct Table {
  std::vector<std::pair<char32_t, std::string>> Falls;
  std::vector<std::pair<char32_t, char32_t>> OtherScripts;
  std::vector<std::array<char32_t, 3>> Compositions;  // first, second, composed
};

// The letters of Latin texts that a letter and a mark compose into (e and circumflex into e with
// circumflex), for texts written with their marks apart; sorted by the two.
void AddCompositions(const Unicode& unicode, Table& table) {
  for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
    icu::UnicodeString raw;
    if (!unicode.Nfc->getRawDecomposition(static_cast<UChar32>(cp), raw) ||
        raw.countChar32() != 2 || !IsLatinText(ScriptOf(unicode, cp))) {
      continue;
    }
    const UChar32 first = raw.char32At(0);
    const UChar32 second = raw.char32At(raw.moveIndex32(0, 1));
    if (unicode.Nfc->composePair(first, second) != static_cast<UChar32>(cp)) continue;
    table.Compositions.push_back({static_cast<char32_t>(first), static_cast<char32_t>(second), cp});
  }
  std::sort(table.Compositions.begin(), table.Compositions.end());
}

void AddOtherScript(Table& table, char32_t cp) {
  if (!table.OtherScripts.empty() && table.OtherScripts.back().second + 1 == cp) {
    table.OtherScripts.back().second = cp;
  } else {
    table.OtherScripts.emplace_back(cp, cp);
  }
}

Table MakeTable(const Unicode& unicode) {
  Table table;
  for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || BookByte(cp) || !u_isdefined(static_cast<UChar32>(cp))) {
      continue;
    }
    if (!IsLatinText(ScriptOf(unicode, cp))) {
      if (IsLetterMarkOrDigit(cp)) AddOtherScript(table, cp);
      continue;
    }
    std::optional<std::string> fall = ByDecomposition(unicode, cp);
    if (!fall) fall = ByLatinAscii(unicode, cp);
    if (!fall && IsLeftOutWithoutFall(cp)) fall = std::string();
    if (fall && fall->size() <= kMostBytes) table.Falls.emplace_back(cp, *fall);
  }
  AddCompositions(unicode, table);
  return table;
}

// The capital of each byte's letter, as the code page holds it: a small letter whose capital the
// code page lacks takes the capital's fall (a with acute gives A).
std::array<std::uint8_t, 256> Capitals(const Table& table) {
  std::array<std::uint8_t, 256> capitals{};
  for (std::size_t byte = 0; byte < capitals.size(); ++byte) {
    capitals[byte] = static_cast<std::uint8_t>(byte);
    const auto glyph = static_cast<UChar32>(kinfolio::kCp437Unicode[byte]);
    if (byte < 32 || !u_islower(glyph)) continue;
    const auto capital = static_cast<char32_t>(u_toupper(glyph));
    if (const std::optional<std::uint8_t> own = BookByte(capital)) {
      capitals[byte] = *own;
      continue;
    }
    for (const auto& [from, to] : table.Falls) {
      if (from == capital && to.size() == 1) capitals[byte] = static_cast<std::uint8_t>(to[0]);
    }
  }
  return capitals;
}

std::string Header(const Table& table) {
  std::ostringstream out;
  out << "// Made by tools/letters_table.cpp from the Unicode data of ICU " << U_ICU_VERSION
      << " (Unicode " << U_UNICODE_VERSION << "). Not to be edited.\n"
      << "#pragma once\n\n#include \"exchange/book_letters.h\"\n\n"
      << "namespace kinfolio::exchange::book_letters {\n\n"
      << "inline constexpr std::string_view kSource = \"ICU " << U_ICU_VERSION << ", Unicode "
      << U_UNICODE_VERSION << "\";\n\n"
      << "inline constexpr std::array<Fall, " << table.Falls.size() << "> kFalls = {{\n";
  for (const auto& [from, to] : table.Falls) {
    out << "    {0x" << std::hex << static_cast<std::uint32_t>(from) << std::dec << ", "
        << RowBytes(to) << "},\n";
  }
  out << "}};\n\ninline constexpr std::array<Range, " << table.OtherScripts.size()
      << "> kOtherScripts = {{\n";
  for (const auto& [first, last] : table.OtherScripts) {
    out << "    {0x" << std::hex << static_cast<std::uint32_t>(first) << ", 0x"
        << static_cast<std::uint32_t>(last) << std::dec << "},\n";
  }
  out << "}};\n\ninline constexpr std::array<Composition, " << table.Compositions.size()
      << "> kCompositions = {{\n"
      << std::hex;
  for (const std::array<char32_t, 3>& row : table.Compositions) {
    out << "    {0x" << static_cast<std::uint32_t>(row[0]) << ", 0x"
        << static_cast<std::uint32_t>(row[1]) << ", 0x" << static_cast<std::uint32_t>(row[2])
        << "},\n";
  }
  char32_t first_mark = 0x10FFFF;
  char32_t last_mark = 0;
  for (const std::array<char32_t, 3>& row : table.Compositions) {
    first_mark = std::min(first_mark, row[1]);
    last_mark = std::max(last_mark, row[1]);
  }
  out << "}};\n\ninline constexpr Range kMarks = {0x" << static_cast<std::uint32_t>(first_mark)
      << ", 0x" << static_cast<std::uint32_t>(last_mark) << "};\n";
  out << std::dec << "\ninline constexpr std::array<std::uint8_t, 256> kCapitals = {\n";
  const std::array<std::uint8_t, 256> capitals = Capitals(table);
  for (std::size_t byte = 0; byte < capitals.size(); ++byte) {
    out << (byte % 16 == 0 ? "    " : " ") << static_cast<int>(capitals[byte]) << ","
        << (byte % 16 == 15 ? "\n" : "");
  }
  out << "};\n\n}  // namespace kinfolio::exchange::book_letters\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: letters_table OUTPUT\n";
    return 2;
  }
  UErrorCode status = U_ZERO_ERROR;
  Unicode unicode;
  unicode.Nfd = icu::Normalizer2::getNFDInstance(status);
  unicode.Nfc = icu::Normalizer2::getNFCInstance(status);
  unicode.LatinAscii.reset(
      icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
  if (U_FAILURE(status)) {
    std::cerr << "letters_table: ICU: " << u_errorName(status) << "\n";
    return 1;
  }
  const std::string header = Header(MakeTable(unicode));
  unicode.LatinAscii.reset();
  u_cleanup();
  std::ofstream file(argv[1], std::ios::binary);
  file << header;
  return file.good() ? 0 : 1;
}
