#pragma once
// Text helpers for fixed-width screen and printer output.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kinfolio {

// Month names indexed 1..12 (0 unused).
inline constexpr std::array<std::string_view, 13> kMonthNames = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};

// Cut to `width` characters, or padded with blanks on the right to exactly `width`.
std::string FitText(std::string_view text, int width);
// `count` blanks.
std::string Blanks(int count);
// Letters a..z made capitals; every other byte (128 and up included) unchanged.
std::string UpperText(std::string_view text);
// True for an empty text or one of blanks (32) only.
bool IsBlankText(std::string_view text);
// Converts a decimal number (or hexadecimal after "$"), with leading blanks and an optional
// sign. `code` is 0 on success, else the 1-based position of the first character that cannot be
// used, and then `value` is 0.
void ParseNumber(std::string_view text, std::int32_t& value, std::int16_t& code);
// The value of a hexadecimal digit in either case, or -1.
int HexDigitValue(char c);
// A summary of counts, each as "<n> <what>", separated by ", ": "1 added, 0 skipped".
struct Count {
  long long Number = 0;
  std::string_view What;
};
std::string CountsLine(std::initializer_list<Count> counts);
// Appends the byte as two lower-case hexadecimal digits.
void AppendHexByte(std::string& out, std::uint8_t byte);
// A..Z made a..z; every other byte unchanged.
constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string LowerAscii(std::string_view text);
// True when the texts are equal with the case of A..Z ignored.
// (Inline: the readers of exchange files call it for most lines they read.)
constexpr bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}
// The pieces of `text` between the separators: "a,,b" gives "a", "" and "b"; "" gives one empty
// piece.
std::vector<std::string_view> SplitText(std::string_view text, char separator);
// The number in decimal with leading zeros up to `width` characters; never cut.
std::string NumberText(std::uint16_t number, int width);
// "'st", "'nd", "'rd" or "'th".
std::string_view OrdinalSuffix(std::uint16_t number);

}  // namespace kinfolio
