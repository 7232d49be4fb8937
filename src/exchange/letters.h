#pragma once
// Unicode texts of the exchange formats made into the book's code page 437 bytes.

#include <cstdint>
#include <string>
#include <string_view>

namespace kinfolio::exchange {

// Book text made from Unicode text, and whether every character had its own byte.
struct BookText {
  std::string Bytes;
  bool Exact = true;
};

// Code page 437 bytes for UTF-8 text. A character code page 437 lacks becomes the nearest letters
// it holds (NearestBookLetters: Ó as O, Þ as Th) or "?", and Exact is false then; so do the PC's
// symbols of bytes 1 to 31 and 127. Line breaks and tabs become blanks. A byte that does not start
// a valid UTF-8 sequence is read as Windows-1252, the text of older mail programs.
BookText Utf8ToBookText(std::string_view utf8);

// Decodes one character from the front of `text` and removes its bytes: strict UTF-8, else the
// first byte as Windows-1252.
char32_t TakeCharacter(std::string_view& text);

// Texts in a single-byte character set as UTF-8: ISO-8859-1, ISO-8859-15, Windows-1252 and
// Mac OS Roman.
enum class ByteCharset { kLatin1, kLatin9, kWindows1252, kMacRoman };
std::string ByteTextToUtf8(std::string_view text, ByteCharset charset);

// True when every byte of `text` belongs to a valid UTF-8 sequence (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view text);

// UTF-16 bytes, after their byte order mark, as UTF-8. A lone surrogate and a last odd byte
// become U+FFFD.
enum class ByteOrder { kLittleEndian, kBigEndian };
std::string Utf16ToUtf8(std::string_view bytes, ByteOrder order);

}  // namespace kinfolio::exchange
