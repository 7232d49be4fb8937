#include "exchange/book_letters.h"

#include <algorithm>
#include <utility>

#include "book_letters_table.h"
#include "text/cp437.h"

namespace kinfolio::exchange {

namespace {

// Raised whenever a rule here changes what a text comes in as.
constexpr std::string_view kRulesRevision = "1";

Transliterator* installed = nullptr;

static_assert(std::is_sorted(book_letters::kFalls.begin(), book_letters::kFalls.end(),
                             [](const book_letters::Fall& a, const book_letters::Fall& b) {
                               return a.From < b.From;
                             }));

// True for a mark that may compose with the letter before it.
bool IsMark(char32_t cp) {
  return cp >= book_letters::kMarks.First && cp <= book_letters::kMarks.Last;
}

bool HasMark(std::string_view utf8) {
  while (!utf8.empty()) {
    if (IsMark(TakeCharacter(utf8))) return true;
  }
  return false;
}

// The letter `first` and the mark `second` compose into; nothing when they do not.
std::optional<char32_t> Composed(char32_t first, char32_t second) {
  const auto& rows = book_letters::kCompositions;
  const auto* row = std::lower_bound(
      rows.begin(), rows.end(), std::pair{first, second},
      [](const book_letters::Composition& r, const std::pair<char32_t, char32_t>& pair) {
        return std::pair{r.First, r.Second} < pair;
      });
  if (row == rows.end() || row->First != first || row->Second != second) return std::nullopt;
  return row->Composed;
}

// The text with each letter and the marks written apart after it composed, as far as Unicode
// composes them (e, circumflex and tilde into ễ); nothing when there is none to compose.
std::optional<std::string> WithMarksComposed(std::string_view utf8) {
  std::u32string characters;
  bool composed = false;
  while (!utf8.empty()) {
    const char32_t cp = TakeCharacter(utf8);
    const std::optional<char32_t> together =
        characters.empty() || !IsMark(cp) ? std::nullopt : Composed(characters.back(), cp);
    composed = composed || together.has_value();
    if (together) {
      characters.back() = *together;
    } else {
      characters += cp;
    }
  }
  if (!composed) return std::nullopt;
  std::string out;
  for (const char32_t cp : characters) AppendUtf8(out, cp);
  return out;
}

// Utf8ToBookText of the text with its marks composed.
BookText ComposedBookText(std::string_view utf8) {
  if (!HasMark(utf8)) return Utf8ToBookText(utf8);
  const std::optional<std::string> composed = WithMarksComposed(utf8);
  return Utf8ToBookText(composed ? *composed : utf8);
}

bool NeedsTransliteration(std::string_view utf8) {
  while (!utf8.empty()) {
    const char32_t cp = TakeCharacter(utf8);
    if (cp >= 0x80 && IsOtherScript(cp) && !Cp437FromUnicode(cp)) return true;
  }
  return false;
}

// The first `count` characters of a text.
std::string_view Beginning(std::string_view utf8, std::size_t count) {
  std::string_view rest = utf8;
  for (std::size_t i = 0; i < count && !rest.empty(); ++i) TakeCharacter(rest);
  return utf8.substr(0, utf8.size() - rest.size());
}

// A letter of another script gives a few Latin letters at most, so a field of `most` characters
// needs only the beginning of a long text (a note of megabytes); the whole of it where the
// beginning gives too few.
std::optional<BookText> InLatinLetters(std::string_view utf8, std::size_t most) {
  if (!NeedsTransliteration(utf8)) return ComposedBookText(utf8);
  if (installed == nullptr) return std::nullopt;
  if (most < utf8.size() / 8) {
    const std::string_view beginning = Beginning(utf8, 4 * most + 16);
    if (beginning.size() < utf8.size()) {
      const std::optional<std::string> latin = installed->ToLatin(beginning);
      if (!latin) return std::nullopt;
      if (BookText text = Utf8ToBookText(*latin); text.Bytes.size() > most) return text;
    }
  }
  const std::optional<std::string> latin = installed->ToLatin(utf8);
  if (!latin) return std::nullopt;
  return Utf8ToBookText(*latin);
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Each part of a name starts with a capital: the first letter, and each after a blank or a
// hyphen.
void Capitalise(std::string& bytes) {
  bool starts = true;
  for (char& c : bytes) {
    if (starts) c = static_cast<char>(book_letters::kCapitals[static_cast<std::uint8_t>(c)]);
    starts = c == ' ' || c == '-';
  }
}

}  // namespace

std::optional<std::string_view> NearestBookLetters(char32_t cp) {
  const auto& falls = book_letters::kFalls;
  const auto* fall = std::lower_bound(
      falls.begin(), falls.end(), cp,
      [](const book_letters::Fall& row, char32_t code_point) { return row.From < code_point; });
  if (fall == falls.end() || fall->From != cp) return std::nullopt;
  return fall->To();
}

bool IsOtherScript(char32_t cp) {
  const auto& ranges = book_letters::kOtherScripts;
  const auto* range = std::upper_bound(
      ranges.begin(), ranges.end(), cp,
      [](char32_t code_point, const book_letters::Range& row) { return code_point < row.First; });
  return range != ranges.begin() && cp <= (range - 1)->Last;
}

void InstallTransliterator(Transliterator* transliterator) {
  installed = transliterator;
}

OutsideText ToBookLetters(std::string_view utf8, TextKind kind, std::string_view phonetic,
                          std::size_t most) {
  if (!NeedsTransliteration(utf8)) return {ComposedBookText(utf8), Writing::kOwn};
  const bool by_phonetic = kind == TextKind::kName && !IsBlank(phonetic);
  std::optional<BookText> latin = InLatinLetters(by_phonetic ? phonetic : utf8, most);
  if (!latin) return {Utf8ToBookText(utf8), Writing::kUnwritten};
  OutsideText text{std::move(*latin), by_phonetic ? Writing::kPhonetic : Writing::kLatin};
  if (kind == TextKind::kName) Capitalise(text.Text.Bytes);
  return text;
}

std::string BookLettersMapping() {
  return std::string(kRulesRevision) + " (" + std::string(book_letters::kSource) + ")";
}

}  // namespace kinfolio::exchange
