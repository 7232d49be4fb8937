/*
 * Turns the bytes of a vCard file into cards, and cards back into bytes. CardReader::Feed takes
 * off a byte order mark and passes the rest to the lexer, which hands lines to Take; Take parses
 * each into parsed_, gathers the properties in card_ and has EndCard pass the card on at its END.
 * The first Refuse sets error_, and nothing is taken in after it. Finish must follow the last
 * Feed, since a card still open is noticed only there.
 */
#include "exchange/card.h"

#include <utility>

#include "text/text.h"

namespace kinfolio::exchange {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Room made for the properties of a card at its start, enough for most.
constexpr std::size_t kUsualProperties = 16;

bool IsBase64Text(std::string_view text) {
  for (const char c : text) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=' || c == ' ' ||
                        c == '\t';
    if (!letter) return false;
  }
  return true;
}

// vCard 3.0 writes ENCODING=b, while 2.1 writes ENCODING=BASE64 or the bare word BASE64 as a
// parameter.
bool IsBase64(const Property& property) {
  const Parameter* encoding = property.Find("encoding");
  return (encoding && (SameWord(encoding->Value, "base64") || SameWord(encoding->Value, "b"))) ||
         property.HasType("base64");
}

// A content line into `property`: BEGIN:VCARD and END:VCARD, two of every card's lines, without
// looking for parameters they do not have.
bool ParseCardLine(const LexedLine& line, Property& property) {
  const std::string_view text = line.Text;
  for (const std::string_view edge : {std::string_view("BEGIN"), std::string_view("END")}) {
    // The 6 is the colon and "VCARD": "BEGIN:VCARD" has 5 + 6 = 11 characters. The size is
    // compared first, so that the index stays inside the text.
    if (text.size() == edge.size() + 6 && text[edge.size()] == ':' &&
        SameWord(text.substr(0, edge.size()), edge) &&
        SameWord(text.substr(edge.size() + 1), "VCARD")) {
      // `property` is reused from line to line, so every field is set here; one left out would
      // keep what the line before put there.
      property.Group.clear();
      property.Name = text.substr(0, edge.size());
      property.Parameters.clear();
      property.Value = text.substr(edge.size() + 1);
      property.Raw.clear();
      property.Line = line.Line;
      property.ValueLeftOut = false;
      return true;
    }
  }
  return ParseProperty(text, line.Line, property);
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

std::string LineText(int number) {
  return "line " + std::to_string(number);
}

LexerOptions LexerOptionsOf(const CardOptions& options) {
  return {.KeepRaw = options.KeepRaw,
          .LeaveOutLargeValues = options.LeaveOutLargeValues,
          .MaxLine = options.MaxCardBytes};
}

// The name a line about a card gives it: its FN, else its N, as the file has them.
std::string CardName(const Card& card) {
  if (const Property* fn = card.Find("fn")) return Unescaped(DecodedValue(*fn)).substr(0, 60);
  if (const Property* n = card.Find("n")) {
    const std::vector<std::string> parts = Components(DecodedValue(*n));
    // N holds the family name first and the given name second, so "Lee;Ann" gives "Ann Lee", and
    // "Lee" alone gives "Lee".
    std::string name = parts.size() > 1 ? parts[1] : "";
    if (!parts.empty() && !parts[0].empty()) name += (name.empty() ? "" : " ") + parts[0];
    return name.substr(0, 60);
  }
  return "";
}

}  // namespace

const Property* Card::Find(std::string_view name) const {
  for (const Property& p : Properties) {
    if (p.Is(name)) return &p;
  }
  return nullptr;
}

Property* Card::Find(std::string_view name) {
  for (Property& p : Properties) {
    if (p.Is(name)) return &p;
  }
  return nullptr;
}

// The lexer's callback holds `this`, so the reader has to stay where it was built; that is why it
// cannot be copied.
CardReader::CardReader(CardOptions options, Sink sink)
    : options_(options),
      sink_(std::move(sink)),
      lexer_(LexerOptionsOf(options), [this](LexedLine&& line) { Take(std::move(line)); }) {}

// The mark may be split over pieces, so its matched bytes are held back and counted in
// bom_matched_. When a later byte differs, as in EF BB 41, the held EF BB goes to the lexer before
// the 41, and the full count ends the matching for good.
bool CardReader::Feed(std::string_view bytes) {
  while (bom_matched_ < kBom.size() && !bytes.empty()) {
    if (bytes.front() != kBom[bom_matched_]) {
      lexer_.Feed(kBom.substr(0, bom_matched_));
      bom_matched_ = kBom.size();
      break;
    }
    ++bom_matched_;
    bytes.remove_prefix(1);
    bom_ = bom_matched_ == kBom.size();
  }
  if (error_.empty()) lexer_.Feed(bytes);
  return error_.empty();
}

bool CardReader::Finish() {
  // A file that ends within the first bytes of a mark still has them held back; they are text
  // after all and go to the lexer now.
  if (bom_matched_ < kBom.size()) lexer_.Feed(kBom.substr(0, bom_matched_));
  if (!error_.empty()) return false;
  lexer_.Finish();
  if (error_.empty() && in_card_) {
    Refuse("the card of " + LineText(card_.Line) + " has no END:VCARD");
  }
  return error_.empty();
}

void CardReader::Refuse(std::string why) {
  // The first reason stands; later ones would only be consequences of it.
  if (!error_.empty()) return;
  error_ = std::move(why);
  in_card_ = false;
  card_.Properties.clear();
}

void CardReader::EndCard() {
  if (too_large_) {
    ++left_out_;
    const std::string name = CardName(card_);
    // The shift turns bytes into MiB: 16777216 >> 20 is 16.
    lines_.push_back("the card of " + LineText(card_.Line) +
                     (name.empty() ? "" : " (" + name + ")") + " is larger than " +
                     std::to_string(options_.MaxCardBytes >> 20) + " MiB: left out");
  } else {
    sink_(std::move(card_));
  }
  in_card_ = false;
  // The sink may have moved the properties out, and clear() brings the vector back to a known
  // empty state.
  card_.Properties.clear();
}

void CardReader::Take(LexedLine&& line) {
  // The lexer is not told of a refusal, so further lines of the same piece can still arrive and
  // are dropped here.
  if (!error_.empty()) return;
  if (in_card_) {
    // Counted before anything else, so that blank lines and unfolded base64 lines also use up the
    // card's limit.
    card_bytes_ += line.Bytes;
    if ((line.TooLong || card_bytes_ > options_.MaxCardBytes) && !too_large_) {
      // Only what names the card is held from now on.
      too_large_ = true;
      std::erase_if(card_.Properties, [](const Property& p) { return !p.Is("fn") && !p.Is("n"); });
    }
  }
  if (IsBlank(line.Text) && !line.TooLong) {
    // Blank lines travel with the property before them, which lets AppendCard write them back. The
    // list can be empty here once a card that is too large was cut down to its names.
    if (in_card_ && !card_.Properties.empty()) card_.Properties.back().Raw += line.Raw;
    return;
  }
  const bool parsed = ParseCardLine(line, parsed_);
  // Parsing is tried first, so a property line ends the base64 value even when it follows
  // directly.
  if (!parsed && in_base64_ && IsBase64Text(line.Text)) {
    if (in_card_ && !too_large_) {
      // The last property is the one that set in_base64_, because a card within its limit keeps
      // them all.
      Property& photo = card_.Properties.back();
      photo.Raw += line.Raw;
      if (!photo.ValueLeftOut) photo.Value += line.Text;
    }
    return;
  }
  if (!parsed && line.TooLong && in_card_) return;  // part of a card that is left out
  if (!parsed) return Refuse(LineText(line.Line) + " is not a vCard line");
  Property& property = parsed_;
  property.Raw = std::move(line.Raw);
  property.ValueLeftOut = line.ValueLeftOut;
  // Set anew by each parsed property, so END:VCARD also clears it and the state never reaches the
  // next card.
  in_base64_ = !property.Parameters.empty() && IsBase64(property);
  const bool begin = property.Is("begin") && SameWord(property.Value, "vcard");
  const bool end = property.Is("end") && SameWord(property.Value, "vcard");
  if (!in_card_) {
    if (!begin) {
      return Refuse(LineText(line.Line) + " is outside a card (BEGIN:VCARD expected)");
    }
    in_card_ = true;
    card_.Properties.clear();  // its room stays from the card before
    card_.Properties.reserve(kUsualProperties);
    card_.Line = line.Line;
    // The exchange clears bom_, so only the first card of the file carries the mark.
    card_.ByteOrderMark = std::exchange(bom_, false);
    card_bytes_ = line.Bytes;
    too_large_ = false;
    card_.Properties.push_back(std::move(property));
    return;
  }
  if (begin) {
    return Refuse("the card of " + LineText(card_.Line) + " has no END:VCARD before " +
                  LineText(line.Line));
  }
  // FN and N are still gathered in a card that is too large, since they may come after the big
  // value and EndCard names the card by them.
  const bool keep = !too_large_ || property.Is("fn") || property.Is("n") || end;
  if (keep) card_.Properties.push_back(std::move(property));
  if (end) EndCard();
}

void AddBeforeEnd(Card& card, Property property) {
  auto end = card.Properties.end();
  // A card without END:VCARD gets the property as its last one.
  if (!card.Properties.empty() && card.Properties.back().Is("end")) --end;
  card.Properties.insert(end, std::move(property));
}

void AppendCard(std::string& out, const Card& card) {
  // A property made or changed here ends its lines as the card's first line does.
  const std::string_view first =
      card.Properties.empty() ? std::string_view() : std::string_view(card.Properties.front().Raw);
  // A card made here has an empty Raw in front, which leaves `lf` false and its lines ending in
  // CRLF.
  const bool lf = first.ends_with('\n') && !first.ends_with("\r\n");
  if (card.ByteOrderMark) out += kBom;
  std::string made;
  for (const Property& property : card.Properties) {
    if (!lf || !property.Raw.empty()) {
      AppendProperty(out, property);
      continue;
    }
    made.clear();
    AppendProperty(made, property);
    for (std::size_t i = 0; i < made.size(); ++i) {
      // Drops a CR only when an LF follows: "A\r\nB" becomes "A\nB", while a CR standing alone
      // stays.
      if (made[i] != '\r' || i + 1 >= made.size() || made[i + 1] != '\n') out += made[i];
    }
  }
}

Result<std::vector<Card>> ReadCards(std::string_view text) {
  std::vector<Card> cards;
  CardReader reader({.KeepRaw = true, .LeaveOutLargeValues = false},
                    [&cards](Card&& card) { cards.push_back(std::move(card)); });
  // A refusal at the end also discards the cards already read, so the caller gets all of them or
  // none.
  if (!reader.Feed(text) || !reader.Finish()) return Failure<>{reader.Error()};
  return cards;
}

}  // namespace kinfolio::exchange
