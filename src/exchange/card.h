#pragma once
// vCards as lists of properties: read from bytes given in pieces, written back byte for byte.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/content_line.h"
#include "text/result.h"

namespace kinfolio::exchange {

// One card: its properties in the order of the file, BEGIN:VCARD first and END:VCARD last.
struct Card {
  std::vector<Property> Properties;
  int Line = 0;                // of its BEGIN:VCARD
  bool ByteOrderMark = false;  // the file's UTF-8 byte order mark stood before it

  // The first property of that name (case ignored), or nullptr.
  const Property* Find(std::string_view name) const;
  Property* Find(std::string_view name);
};

struct CardOptions {
  // Every property keeps its lines as read, so that AppendCard writes the card back as it was.
  bool KeepRaw = false;
  // PHOTO, LOGO, SOUND and KEY are kept without their values.
  bool LeaveOutLargeValues = true;
  // A card of more bytes is left out (with a line saying so), and only this much of it is held.
  std::size_t MaxCardBytes = std::size_t{16} << 20;
};

// Reads the cards of a file from its bytes, given in pieces of any size, and hands each on at its
// END:VCARD. Only the card being read is held. A file that holds anything but cards (blank lines
// aside), or a card without its END:VCARD, is refused as a whole.
class CardReader {
 public:
  using Sink = std::function<void(Card&&)>;

  CardReader(CardOptions options, Sink sink);
  CardReader(const CardReader&) = delete;
  CardReader& operator=(const CardReader&) = delete;
  // False once the file is refused: Error() says why, and the rest is not looked at.
  bool Feed(std::string_view bytes);
  // The end of the file; false when it is refused.
  bool Finish();

  const std::string& Error() const { return error_; }
  // One line for each card left out ("the card of line 12 (Ann Lee) is larger than 16 MiB").
  const std::vector<std::string>& Lines() const { return lines_; }
  int LeftOut() const { return left_out_; }

 private:
  void Take(LexedLine&& line);
  void Refuse(std::string why);
  void EndCard();

  CardOptions options_;
  Sink sink_;
  ContentLineLexer lexer_;
  Property parsed_;  // the line being read
  Card card_;        // the card being read, while in_card_
  bool in_card_ = false;
  std::size_t card_bytes_ = 0;
  bool too_large_ = false;
  // After a base64 value (a 2.1 PHOTO), the lines of letters that some phones write without
  // folding them belong to it, up to the next line that is a property.
  bool in_base64_ = false;
  std::string error_;
  std::vector<std::string> lines_;
  int left_out_ = 0;
  std::size_t bom_matched_ = 0;  // bytes of a UTF-8 byte order mark at the start, passed over
  bool bom_ = false;             // the mark was there, and the first card has not begun
};

// Adds a property made here before the card's END:VCARD.
void AddBeforeEnd(Card& card, Property property);

// Appends the card: the byte order mark it was read with, then each property as read when it
// kept its lines, else from its parts, with the line end of the card's first line (CRLF for a
// card made here).
void AppendCard(std::string& out, const Card& card);

// Every card of a whole text, each property keeping its lines and its value; a failure saying
// why when the text is refused.
Result<std::vector<Card>> ReadCards(std::string_view text);

}  // namespace kinfolio::exchange
