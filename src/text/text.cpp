/*
 * Cuts, pads, converts and splits short texts. Widths pass through ClampWidth, so FitText, Blanks
 * and the padding of NumberText stay within 0 to 255 characters whatever width is asked for. The
 * functions share no state, and ParseNumber reports a failure as a position in the text.
 */
#include "text/text.h"

#include <algorithm>
#include <cstddef>

namespace kinfolio {

namespace {

// Longest text the system holds.
constexpr int kMaxText = 255;

int ClampWidth(int width) {
  return std::clamp(width, 0, kMaxText);
}

bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// 1-based position of the character at 0-based `index`.
std::int16_t PositionOf(std::size_t index) {
  return static_cast<std::int16_t>(index + 1);
}

}  // namespace

int HexDigitValue(char c) {
  if (IsDecimalDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string CountsLine(std::initializer_list<Count> counts) {
  std::string line;
  for (const Count& count : counts) {
    // Each entry leaves at least a digit and a blank in the line, so only the first finds it
    // empty.
    if (!line.empty()) line += ", ";
    line += std::to_string(count.Number);
    line += ' ';
    line += count.What;
  }
  return line;
}

void AppendHexByte(std::string& out, std::uint8_t byte) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

std::string FitText(std::string_view text, int width) {
  const auto fitted = static_cast<std::size_t>(ClampWidth(width));
  std::string result(text.substr(0, fitted));
  result.resize(fitted, ' ');
  return result;
}

std::string Blanks(int count) {
  return std::string(static_cast<std::size_t>(ClampWidth(count)), ' ');
}

// Also cuts the text to 255 characters, so the result can be shorter than what was given.
std::string UpperText(std::string_view text) {
  std::string result(text.substr(0, kMaxText));
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

bool IsBlankText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

void ParseNumber(std::string_view text, std::int32_t& value, std::int16_t& code) {
  // Set first, so a failure below leaves 0. "12x" gives code 3, and an empty text gives 1, one
  // past its end.
  value = 0;
  const auto fail = [&](std::size_t index) { code = PositionOf(index); };

  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return fail(i);

  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    if (++i == text.size()) return fail(i);
  }

  std::uint32_t magnitude = 0;
  if (text[i] == '$') {
    if (++i == text.size()) return fail(i);
    for (; i < text.size(); ++i) {
      const int digit = HexDigitValue(text[i]);
      // Another shift would lose a top digit that is not 0, so a ninth significant digit fails;
      // "$FFFFFFFF" still fits and becomes -1.
      if (digit < 0 || (magnitude & 0xF0000000u) != 0) return fail(i);
      magnitude = (magnitude << 4) | static_cast<std::uint32_t>(digit);
    }
  } else {
    for (; i < text.size(); ++i) {
      if (!IsDecimalDigit(text[i])) return fail(i);
      const std::uint32_t next = magnitude * 10 + static_cast<std::uint32_t>(text[i] - '0');
      // `next` may have wrapped once `magnitude` is above 214748364, so its own value is not
      // enough to test. "2147483648" fails at position 10, and with a minus sign at 11.
      if (magnitude > 214748364u || next > 2147483647u) return fail(i);
      magnitude = next;
    }
  }

  // The hexadecimal form keeps all 32 bits, so the result wraps as a 32-bit value.
  const std::uint32_t bits = negative ? 0u - magnitude : magnitude;
  value = static_cast<std::int32_t>(bits);
  code = 0;
}

std::string NumberText(std::uint16_t number, int width) {
  std::string digits = std::to_string(number);
  const auto wanted = static_cast<std::size_t>(ClampWidth(width));
  if (digits.size() < wanted) digits.insert(0, wanted - digits.size(), '0');
  return digits;
}

std::string_view OrdinalSuffix(std::uint16_t number) {
  // Caught before the last digit is looked at, which would give 11 the ending of 1; 21 goes on to
  // "'st".
  if (number >= 11 && number <= 13) return "'th";
  switch (number % 10) {
    case 1:
      return "'st";
    case 2:
      return "'nd";
    case 3:
      return "'rd";
    default:
      return "'th";
  }
}

// The pieces are views into the caller's characters, which must outlive them. A separator at the
// end leaves an empty last piece.
std::vector<std::string_view> SplitText(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (true) {
    const std::size_t at = text.find(separator);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

}  // namespace kinfolio
