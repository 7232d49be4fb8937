/*
 * Reads and edits group membership on parsed cards, as member lines of a group card and as
 * CATEGORIES values of a person's card. Names are compared through GroupKey and members in their
 * PlainUid form, so adding and removing agree on what counts as the same. A CATEGORIES line that
 * is edited goes through SetValue and loses its raw text, while the lines an edit does not touch
 * keep theirs.
 */
#include "exchange/card_group.h"

#include <algorithm>
#include <utility>

#include "exchange/letters.h"
#include "exchange/person_uid.h"
#include "text/cp437.h"
#include "text/text.h"

namespace kinfolio::exchange {

namespace {

bool IsMemberLine(const Property& property) {
  return property.Is("member") || property.Is("x-addressbookserver-member");
}

// The values of a CATEGORIES line as written, split at each comma without a backslash.
std::vector<std::string> WrittenValues(std::string_view text) {
  // Starting with one value makes an empty text give one empty value, and "Work," give "Work" and
  // an empty one.
  std::vector<std::string> values(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash stays together with the character after it, so "Smith\, Ann,Work" gives "Smith\,
    // Ann" and "Work", both still escaped as JoinValues needs them.
    if (text[i] == '\\' && i + 1 < text.size()) {
      values.back() += text.substr(i, 2);
      ++i;
    } else if (text[i] == ',') {
      values.emplace_back();
    } else {
      values.back() += text[i];
    }
  }
  return values;
}

std::string JoinValues(const std::vector<std::string>& values) {
  std::string out;
  for (const std::string& value : values) {
    // No comma is written while the result is empty, so a name added to an empty CATEGORIES line
    // gives "Work" and not ",Work".
    if (!out.empty()) out += ',';
    out += value;
  }
  return out;
}

}  // namespace

bool IsGroupCard(const Card& card) {
  const Property* kind = card.Find("kind");
  // KIND decides when it is present, whatever its value; Apple's line is read only when there is
  // no KIND.
  if (kind == nullptr) kind = card.Find("x-addressbookserver-kind");
  return kind != nullptr && SameWord(TrimBlanks(TextOf(*kind)), "group");
}

std::string GroupKey(std::string_view name) {
  name = TrimBlanks(name);
  // Case and accents aside as SEARCH folds them, where the book's letters hold the name.
  const BookText letters = Utf8ToBookText(name);
  return letters.Exact ? FoldText(letters.Bytes) : LowerAscii(name);
}

std::string GroupNameOf(const Card& card) {
  if (const Property* fn = card.Find("fn"); fn != nullptr && !TextOf(*fn).empty()) {
    // TrimBlanks gives a view into the temporary string from TextOf, so the copy must be made in
    // this same statement.
    return std::string(TrimBlanks(TextOf(*fn)));
  }
  const Property* n = card.Find("n");
  if (n == nullptr) return {};
  // The value is decoded but not yet unescaped, because Components must still tell "\;" inside a
  // name from the ";" between parts.
  const std::vector<std::string> parts = Components(DecodedValue(*n));
  return parts.empty() ? std::string() : std::string(TrimBlanks(parts.front()));
}

std::vector<std::string> GroupMembers(const Card& card) {
  std::vector<std::string> members;
  for (const Property& property : card.Properties) {
    if (IsMemberLine(property)) members.push_back(PlainUid(TrimBlanks(TextOf(property))));
  }
  return members;
}

std::vector<std::string> CategoriesOf(const Card& card) {
  std::vector<std::string> names;
  for (const Property& property : card.Properties) {
    if (!property.Is("categories")) continue;
    for (const std::string& value : WrittenValues(DecodedValue(property))) {
      const std::string name(TrimBlanks(Unescaped(value)));
      if (!name.empty()) names.push_back(name);
    }
  }
  return names;
}

bool AddCategory(Card& card, std::string_view name) {
  const std::string key = GroupKey(name);
  for (const std::string& have : CategoriesOf(card)) {
    if (GroupKey(have) == key) return false;
  }
  if (Property* line = card.Find("categories"); line != nullptr) {
    std::vector<std::string> values = WrittenValues(DecodedValue(*line));
    values.push_back(EscapeText(name));
    // The old values were decoded to UTF-8 above, so the line must also lose the ENCODING and
    // CHARSET it was read with, or they would be decoded twice.
    SetValue(*line, JoinValues(values));
    return true;
  }
  Property made;
  made.Name = "CATEGORIES";
  made.Value = EscapeText(name);
  AddBeforeEnd(card, std::move(made));
  return true;
}

bool RemoveCategory(Card& card, std::string_view name) {
  const std::string key = GroupKey(name);
  bool changed = false;
  std::vector<Property>& lines = card.Properties;
  for (auto it = lines.begin(); it != lines.end();) {
    if (!it->Is("categories")) {
      ++it;
      continue;
    }
    std::vector<std::string> values = WrittenValues(DecodedValue(*it));
    const auto kept = std::remove_if(values.begin(), values.end(), [&key](const std::string& v) {
      return GroupKey(Unescaped(v)) == key;
    });
    // A line without the name is not rewritten, so its raw bytes stay as they were read.
    if (kept == values.end()) {
      ++it;
      continue;
    }
    changed = true;
    values.erase(kept, values.end());
    if (values.empty()) {
      // The erased line's place is taken by the next one, which erase returns; advancing here as
      // well would skip it.
      it = lines.erase(it);
    } else {
      SetValue(*it, JoinValues(values));
      ++it;
    }
  }
  return changed;
}

bool AddMember(Card& group, std::string_view uid) {
  // GroupMembers returns its UIDs through PlainUid too, so the two can be compared directly.
  const std::string plain = PlainUid(TrimBlanks(uid));
  for (const std::string& member : GroupMembers(group)) {
    if (member == plain) return false;
  }
  Property made;
  made.Name =
      group.Find("x-addressbookserver-kind") != nullptr ? "X-ADDRESSBOOKSERVER-MEMBER" : "MEMBER";
  made.Value = "urn:uuid:" + plain;
  AddBeforeEnd(group, std::move(made));
  return true;
}

bool RemoveMember(Card& group, std::string_view uid) {
  const std::string plain = PlainUid(TrimBlanks(uid));
  const auto before = group.Properties.size();
  std::erase_if(group.Properties, [&plain](const Property& property) {
    return IsMemberLine(property) && PlainUid(TrimBlanks(TextOf(property))) == plain;
  });
  return group.Properties.size() != before;
}

}  // namespace kinfolio::exchange
