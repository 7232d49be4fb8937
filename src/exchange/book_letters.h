#pragma once
// Texts of other programs in the book's letters, code page 437. A letter with marks falls to the
// nearest letter the code page holds by its Unicode decomposition, a letter without one as ICU's
// Latin-ASCII writes it (a table made from ICU's data when the program is built, by
// tools/letters_table.cpp). The letters of other scripts are written in Latin letters by a
// transliterator the program installs (ICU's Any-Latin, in a module of its own), and a name so
// written starts each part with a capital.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/letters.h"

namespace kinfolio::exchange {

namespace book_letters {

// A character code page 437 lacks and the code page 437 bytes it falls to (none for left out),
// held in the row itself: a table without pointers needs no relocation when the program starts,
// so a run that never looks into it never reads it.
struct Fall {
  char32_t From;
  std::uint8_t Size;
  std::array<std::uint8_t, 5> Bytes;

  std::string_view To() const { return {reinterpret_cast<const char*>(Bytes.data()), Size}; }
};

// Characters First to Last.
struct Range {
  char32_t First;
  char32_t Last;
};

// The letter that a letter and a mark written after it compose into (the marks are those of
// kMarks).
struct Composition {
  char32_t First;
  char32_t Second;
  char32_t Composed;
};

}  // namespace book_letters

// The code page 437 bytes of the nearest letters to a character the code page lacks: ễ gives ê,
// ș s, ǘ ü, ő o (the marks dropped from the last until the code page holds the letter), Ł L, ı i,
// Þ "Th", a curved quote a straight one; "" for a modifier letter or a mark standing alone;
// nothing where there is no such letter (€, a symbol, a letter of another script).
std::optional<std::string_view> NearestBookLetters(char32_t cp);

// True for a letter, mark or digit of a script other than Latin (Cyrillic, Greek, Han, kana,
// Hangul, Arabic, Hebrew...), which only a transliteration writes in the book's letters.
bool IsOtherScript(char32_t cp);

// Writes texts of other scripts in Latin letters.
class Transliterator {
 public:
  // `utf8` in Latin letters (UTF-8), letters of the Latin script and other characters as they
  // are; nothing when it cannot be written so.
  virtual std::optional<std::string> ToLatin(std::string_view utf8) = 0;

 protected:
  ~Transliterator() = default;
};

// The transliterator ToBookLetters uses from now on; nullptr for none, which leaves the letters
// of other scripts "?".
void InstallTransliterator(Transliterator* transliterator);

// How a text came into the book's letters.
enum class Writing : std::uint8_t {
  kOwn,        // its own letters, or the nearest ones the code page holds
  kLatin,      // letters of another script written in Latin letters
  kPhonetic,   // a name of another script, its phonetic name written in Latin letters
  kUnwritten,  // letters of another script without a transliterator: "?" each
};

struct OutsideText {
  BookText Text;
  Writing How = Writing::kOwn;
};

// Which texts start each of their parts with a capital once written in Latin letters.
enum class TextKind : std::uint8_t { kText, kName };

// A text of another program as the book holds it: as Utf8ToBookText writes it (with its letters
// and the marks written apart after them composed first: e and a combining circumflex as ê), or,
// where it has
// letters of another script code page 437 lacks, all of it in Latin letters, then in the nearest
// letters the code page holds (Иван gives Ivan, Νίκος Níkos, 李明 Li Míng). A name (kName) is
// taken from its `phonetic` name where that is given (やまだ gives Yamada), and each of its parts
// starts with a capital. A text for a field of `most` characters is written in Latin letters
// from its beginning only, where that gives more than `most`.
OutsideText ToBookLetters(std::string_view utf8, TextKind kind = TextKind::kText,
                          std::string_view phonetic = {},
                          std::size_t most = std::string_view::npos);

// Names the mapping of other programs' texts into the book's letters (the rules here, and the
// Unicode data and ICU they come from): where it changes, a text may come in otherwise.
std::string BookLettersMapping();

}  // namespace kinfolio::exchange
