#include "exchange/vcard.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "exchange/card_group.h"
#include "exchange/content_line.h"
#include "exchange/person_uid.h"
#include "exchange/phones.h"
#include "text/cp437.h"
#include "text/text.h"

namespace kinfolio::exchange {

namespace {

// ---- Properties of a card ----

// The year Apple writes for a birthday whose year is not known, in versions before 4.0.
constexpr std::uint16_t kNoYear = 1604;

Property Made(std::string_view name, std::vector<Parameter> parameters, std::string value) {
  Property property;
  property.Name = name;
  property.Parameters = std::move(parameters);
  property.Value = std::move(value);
  return property;
}

std::vector<Parameter> TypeIs(std::string_view type) {
  return {{.Name = "TYPE", .Value = std::string(type)}};
}

// Cards may leave off trailing components, so an index past the end reads as empty.
std::string Component(const std::vector<std::string>& parts, std::size_t index) {
  return index < parts.size() ? parts[index] : std::string();
}

// The address a person's street, suburb and postcode come from: the home one, else one that is
// not for work, else the first.
const Property* ChosenAddress(const Card& card) {
  // With a work address followed by an untyped one, this ends up on the untyped one and `first` on
  // the work one, so the untyped one is chosen. A lone work address is still returned, through
  // `first`.
  const Property* any = nullptr;
  const Property* first = nullptr;
  for (const Property& p : card.Properties) {
    if (!p.Is("adr")) continue;
    if (p.HasType("home")) return &p;
    if (!any && !p.HasType("work")) any = &p;
    if (!first) first = &p;
  }
  return any ? any : first;
}

// The component of an address a person's street is read from: the street, else the extended
// address, else the post office box, whichever is the first that is not empty.
std::size_t StreetPart(const std::vector<std::string>& parts) {
  for (const std::size_t part : {2, 1, 0}) {
    if (part < parts.size() && !parts[part].empty()) return part;
  }
  return 2;
}

// The labels Apple gives properties through their groups ("item1.X-ABLabel:Office"), the first
// of each group, by the group's name in lower case: found once for the whole card.
using GroupLabels = std::unordered_map<std::string, const Property*>;

GroupLabels LabelsOf(const Card& card) {
  GroupLabels labels;
  for (const Property& p : card.Properties) {
    if (!p.Group.empty() && p.Is("x-ablabel")) labels.try_emplace(LowerAscii(p.Group), &p);
  }
  return labels;
}

const Property* GroupLabel(const GroupLabels& labels, const Property& property) {
  if (property.Group.empty() || labels.empty()) return nullptr;
  const auto label = labels.find(LowerAscii(property.Group));
  return label == labels.end() ? nullptr : label->second;
}

// The kind of a TEL from its types (standard ones and labels such as X-Business alike) and the
// label of its group: a fax or a pager whatever else it says, then the group's label, then a
// mobile, a work and a home number.
PhoneKind KindOfTel(const GroupLabels& labels, const Property& tel) {
  std::vector<PhoneKind> named;
  for (std::string_view type : tel.Types()) {
    if (type.size() > 2 && SameWord(type.substr(0, 2), "x-")) type.remove_prefix(2);
    named.push_back(PhoneKindOfLabel(type));
  }
  const auto has = [&named](PhoneKind kind) {
    return std::ranges::find(named, kind) != named.end();
  };
  if (has(PhoneKind::kFax)) return PhoneKind::kFax;
  if (has(PhoneKind::kPager)) return PhoneKind::kPager;
  if (const Property* label = GroupLabel(labels, tel)) {
    const PhoneKind kind = PhoneKindOfLabel(TextOf(*label));
    if (kind != PhoneKind::kOther) return kind;
  }
  for (const PhoneKind kind : {PhoneKind::kMobile, PhoneKind::kWork, PhoneKind::kHome}) {
    if (has(kind)) return kind;
  }
  return PhoneKind::kOther;
}

std::string NumberOf(const Property& tel) {
  std::string text = TextOf(tel);
  // A number may be written as a tel: URI. Texts shorter than four characters are fine here, as
  // substr takes what there is.
  if (SameWord(std::string_view(text).substr(0, 4), "tel:")) text.erase(0, 4);
  return text;
}

// The birthday text; a year that X-APPLE-OMIT-YEAR names is one the writer did not know, and so
// is the year 1604 without it: Apple and Nextcloud read it so, and khard keeps the year when it
// drops the parameter.
std::string BirthdayValue(const Property& property) {
  std::string text = TextOf(property);
  const Parameter* omitted = property.Find("x-apple-omit-year");
  const bool named = omitted && text.compare(0, 4, omitted->Value) == 0;
  if ((named || text.starts_with(std::to_string(kNoYear))) && text.size() > 4) {
    text = "--" + text.substr(text.size() >= 5 && text[4] == '-' ? 5 : 4);
  }
  return text;
}

// ---- Reading ----

// True for a card Apple shows as a company (X-ABSHOWAS:COMPANY).
bool IsCompany(const Card& card) {
  const Property* show_as = card.Find("x-abshowas");
  return show_as && SameWord(TextOf(*show_as), "company");
}

// The last and first names: from N; a company card's whole name as the last name (without the
// phonetic names of a person); else the last word of FN as the last name.
void ReadNames(const Card& card, Contact& contact) {
  const Property* n = card.Find("n");
  if (n) {
    const std::vector<std::string> parts = Components(DecodedValue(*n));
    contact[PersonField::kLastname] = Component(parts, 0);
    contact[PersonField::kFirstname] = Component(parts, 1);
  }
  const bool company = IsCompany(card);
  if (!contact[PersonField::kLastname].empty() || !contact[PersonField::kFirstname].empty()) {
    if (!company) return;
  }
  const Property* fn = card.Find("fn");
  const std::string full = fn ? TextOf(*fn) : std::string();
  const Property* org = card.Find("org");
  const std::string organisation = org ? Component(Components(DecodedValue(*org)), 0) : "";
  if (company || (n && !full.empty()) || (full.empty() && !organisation.empty())) {
    contact[PersonField::kLastname] = company && !organisation.empty() ? organisation : full;
    if (contact[PersonField::kLastname].empty()) contact[PersonField::kLastname] = organisation;
    contact[PersonField::kFirstname].clear();
    contact.PhoneticLastname.clear();  // a person's, not the company's
    contact.PhoneticFirstname.clear();
    return;
  }
  const std::size_t blank = full.rfind(' ');
  if (blank == std::string::npos) {
    contact[PersonField::kLastname] = full;
  } else {
    contact[PersonField::kFirstname] = full.substr(0, blank);
    contact[PersonField::kLastname] = full.substr(blank + 1);
  }
}

// The card's numbers, each with the place of its TEL among the card's properties.
struct CardPhones {
  std::vector<LabelledPhone> Phones;
  std::vector<std::size_t> At;
};

CardPhones PhonesOf(const Card& card) {
  const GroupLabels labels = LabelsOf(card);
  CardPhones phones;
  for (std::size_t i = 0; i < card.Properties.size(); ++i) {
    const Property& p = card.Properties[i];
    if (!p.Is("tel")) continue;
    phones.Phones.push_back({.Number = NumberOf(p),
                             .Kind = KindOfTel(labels, p),
                             .Preferred = p.HasType("pref") || p.Find("pref") != nullptr});
    phones.At.push_back(i);
  }
  return phones;
}

bool HoldsNothing(const Contact& contact) {
  return std::all_of(contact.Values.begin(), contact.Values.end(),
                     [](const std::string& text) { return text.empty(); });
}

// True for the properties the mapping reads a person's fields from.
bool IsMapped(const Property& p) {
  constexpr std::array<std::string_view, 7> kMapped = {"n",   "fn",   "org", "adr",
                                                       "tel", "bday", "note"};
  if (p.Name.empty() || p.Name.size() > 4) return false;
  const char first = LowerAscii(p.Name.front());
  return std::any_of(kMapped.begin(), kMapped.end(), [&p, first](std::string_view name) {
    return name.front() == first && SameWord(p.Name, name);
  });
}

// ---- Patching ----

bool IsVersion21(const Card& card) {
  const Property* version = card.Find("version");
  return version && version->Value == "2.1";
}

// Gives a property of the card a new text (escaped, UTF-8); a 2.1 card names the charset of a
// text that is not ASCII.
void Put(const Card& card, Property& property, std::string escaped) {
  // Tested before SetValue, because the text is moved away there.
  const bool ascii = std::all_of(escaped.begin(), escaped.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  SetValue(property, std::move(escaped));
  if (!ascii && IsVersion21(card)) property.Parameters.push_back({"CHARSET", "UTF-8"});
}

void Remove(Card& card, const Property* property) {
  // Compares addresses, not contents, so of two identical properties only the one pointed at goes.
  // The pointer must point into this card, and it is spent after the call.
  std::erase_if(card.Properties, [property](const Property& p) { return &p == property; });
}

// Turns the read-only result of ChosenAddress into a writable one by finding the same element
// again; null matches no element and stays null.
Property* Mutable(Card& card, const Property* property) {
  for (Property& p : card.Properties) {
    if (&p == property) return &p;
  }
  return nullptr;
}

// What the card gives beside what it is to give, field by field.
struct PatchView {
  Contact Spelled;  // the names as the card writes them, one name alone as the last name
  Contact Now;      // what the card gives, as the book holds it (fitted)
  Contact Wanted;   // the item's

  bool Changed(PersonField field) const { return Now[field] != Wanted[field]; }
  // The card's own spelling of a name the book left as it was, else the book's.
  const std::string& Name(PersonField field) const {
    return Changed(field) ? Wanted[field] : Spelled[field];
  }
};

Contact SpelledNames(const Contact& read) {
  Contact names = WithBothNames(read);
  if (names[PersonField::kFirstname] == kOneNameFirstname) names[PersonField::kFirstname].clear();
  return names;
}

// The components of a structured property as written, at least `count` of them.
std::vector<std::string> WrittenParts(const Property& property, std::size_t count) {
  std::vector<std::string> parts = WrittenComponents(DecodedValue(property));
  parts.resize(std::max(parts.size(), count));
  return parts;
}

bool NamesReadAs(const Card& card, const Contact& wanted) {
  const Contact read = ContactOf(FitContact(ContactOfCard(card)).Item);
  return read[PersonField::kLastname] == wanted[PersonField::kLastname] &&
         read[PersonField::kFirstname] == wanted[PersonField::kFirstname];
}

// N's last and first names where the book changed them, its other components as they were.
void PatchN(Card& card, const PatchView& view) {
  const std::string last = EscapeText(view.Name(PersonField::kLastname));
  const std::string first = EscapeText(view.Name(PersonField::kFirstname));
  Property* n = card.Find("n");
  if (!n) {
    AddBeforeEnd(card, Made("N", {}, JoinWritten({last, first, "", "", ""})));
    return;
  }
  std::vector<std::string> parts = WrittenParts(*n, 5);
  if (view.Changed(PersonField::kLastname)) parts[0] = last;
  if (view.Changed(PersonField::kFirstname)) parts[1] = first;
  Put(card, *n, JoinWritten(parts));
  if (NamesReadAs(card, view.Wanted)) return;
  // The names were not read from N's own components (one name alone, FN without N's names):
  // N takes both.
  parts[0] = last;
  parts[1] = first;
  Put(card, *n, JoinWritten(parts));
}

// A letter or digit of a name, a byte of a UTF-8 letter counted as one.
bool IsNameByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Where `name` stands in `full` as a word of its own (not inside a longer one) between `from`
// and `to`: the first such place, or the last; npos when there is none.
std::size_t FindName(std::string_view full, std::string_view name, std::size_t from, std::size_t to,
                     bool last) {
  std::size_t found = std::string_view::npos;
  if (name.empty()) return found;
  for (std::size_t at = full.find(name, from); at != std::string_view::npos && at < to;
       at = full.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    const bool alone = (at == 0 || !IsNameByte(full[at - 1]) || !IsNameByte(name.front())) &&
                       (end == full.size() || !IsNameByte(full[end]) || !IsNameByte(name.back()));
    if (!alone || end > to) continue;
    found = at;
    if (!last) break;
  }
  return found;
}

// The card's full name with each changed name in the place of the card's spelling of it (a
// first name before the last name, or after it); "First Last" when the full name does not hold
// that spelling.
std::string PatchedFullName(std::string full, const PatchView& view) {
  const std::string& old_last = view.Spelled[PersonField::kLastname];
  const std::string& old_first = view.Spelled[PersonField::kFirstname];
  const std::string& last = view.Name(PersonField::kLastname);
  const std::string& first = view.Name(PersonField::kFirstname);
  const std::size_t last_at = FindName(full, old_last, 0, full.size(), true);
  bool whole = view.Changed(PersonField::kLastname) && last_at == std::string::npos;
  if (view.Changed(PersonField::kLastname) && !whole) full.replace(last_at, old_last.size(), last);
  if (view.Changed(PersonField::kFirstname) && !whole) {
    std::size_t first_at = FindName(full, old_first, 0, last_at, false);
    if (first_at == std::string::npos && last_at != std::string::npos) {
      first_at = FindName(full, old_first, last_at + last.size(), full.size(), false);
    }
    whole = first_at == std::string::npos;
    if (!whole) full.replace(first_at, old_first.size(), first);
  }
  if (!whole) return full;
  if (first.empty() || last.empty()) return first + last;
  return first + " " + last;
}

// A company card's name is read from its ORG, when that has one: a new last name goes there.
void PatchNames(Card& card, const PatchView& view) {
  Property* org = IsCompany(card) ? card.Find("org") : nullptr;
  std::vector<std::string> parts;
  if (org) parts = WrittenParts(*org, 1);
  if (org && !parts[0].empty() && view.Changed(PersonField::kLastname)) {
    parts[0] = EscapeText(view.Wanted[PersonField::kLastname]);
    Put(card, *org, JoinWritten(parts));
  } else {
    PatchN(card, view);
  }
  if (Property* fn = card.Find("fn")) {
    Put(card, *fn, EscapeText(PatchedFullName(TextOf(*fn), view)));
  } else {
    AddBeforeEnd(card, Made("FN", {}, EscapeText(PatchedFullName("", view))));
  }
}

// The book's postcode as the card writes it: with the leading zeros of a card's postcode of more
// digits ("01067" takes 1069 as "01069"), which the book's number cannot hold.
std::string PostcodeWritten(std::string_view old, const std::string& number) {
  const bool zeros =
      old.size() > number.size() && old.size() <= 6 && old.starts_with('0') &&
      std::all_of(old.begin(), old.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (number.empty() || !zeros) return number;
  return std::string(old.size() - number.size(), '0') + number;
}

// The components of the address the person's came from where the book changed them, the others
// as they were; the address goes when nothing is left in it. A card without one gains a home ADR.
void PatchAddress(Card& card, const PatchView& view) {
  const Contact& wanted = view.Wanted;
  Property* address = Mutable(card, ChosenAddress(card));
  if (!address) {
    if (wanted[PersonField::kStreet].empty() && wanted[PersonField::kSuburb].empty() &&
        wanted[PersonField::kPostcode].empty()) {
      return;
    }
    AddBeforeEnd(card, Made("ADR", TypeIs("home"),
                            JoinComponents({"", "", wanted[PersonField::kStreet],
                                            wanted[PersonField::kSuburb], "",
                                            wanted[PersonField::kPostcode], ""})));
    return;
  }
  std::vector<std::string> parts = WrittenParts(*address, 7);
  if (view.Changed(PersonField::kStreet)) {
    parts[StreetPart(parts)].clear();
    parts[2] = EscapeText(wanted[PersonField::kStreet]);
  }
  if (view.Changed(PersonField::kSuburb)) parts[3] = EscapeText(wanted[PersonField::kSuburb]);
  if (view.Changed(PersonField::kPostcode)) {
    parts[5] = PostcodeWritten(parts[5], wanted[PersonField::kPostcode]);
  }
  if (std::all_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); })) {
    Remove(card, address);
  } else {
    Put(card, *address, JoinWritten(parts));
  }
}

// A number as a tel: URI: only a global number ("+" and digits, with RFC 3966's visual
// separators), as the book holds it; nothing for any other (a blank, a local number, which needs
// a context, an extension).
std::optional<std::string> TelUri(std::string_view number) {
  if (!number.starts_with('+')) return std::nullopt;
  bool digit = false;
  for (const char c : number.substr(1)) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '-' && c != '.' && c != '(' && c != ')') {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  return "tel:" + std::string(number);
}

// Gives a TEL a new number, its group and parameters kept: a URI where it held one and the
// number can be one, else a text value.
void PutNumber(const Card& card, Property& tel, std::string_view number) {
  const Parameter* value = tel.Find("value");
  const bool uri = (value && SameWord(value->Value, "uri")) ||
                   SameWord(std::string_view(tel.Value).substr(0, 4), "tel:");
  if (uri) {
    if (std::optional<std::string> written = TelUri(number)) {
      Put(card, tel, std::move(*written));
      return;
    }
    std::erase_if(tel.Parameters, [](const Parameter& p) { return SameWord(p.Name, "value"); });
  }
  Put(card, tel, EscapeText(number));
}

// Removes these properties; a group left with nothing but its label loses the label too.
void RemoveWithLabels(Card& card, const std::vector<const Property*>& gone) {
  std::vector<std::string> groups;
  for (const Property* p : gone) {
    if (!p->Group.empty()) groups.push_back(p->Group);
  }
  std::erase_if(card.Properties, [&gone](const Property& p) {
    return std::find(gone.begin(), gone.end(), &p) != gone.end();
  });
  for (const std::string& group : groups) {
    const bool used = std::any_of(
        card.Properties.begin(), card.Properties.end(),
        [&group](const Property& p) { return SameWord(p.Group, group) && !p.Is("x-ablabel"); });
    if (used) continue;
    std::erase_if(card.Properties, [&group](const Property& p) {
      return SameWord(p.Group, group) && p.Is("x-ablabel");
    });
  }
}

// The TEL each changed number was read from (ChoosePhones) takes the book's number, or goes when
// the book's is empty; a number the card did not give is a new TEL of its kind.
void PatchPhones(Card& card, const PatchView& view, const PerField<bool>& beside) {
  const CardPhones phones = PhonesOf(card);
  const ChosenPhones chosen = ChoosePhones(phones.Phones);
  struct Number {
    PersonField Field;
    std::optional<std::size_t> From;
    std::string_view Type;
  };
  const std::array<Number, 2> numbers = {{{PersonField::kHomePhone, chosen.HomeAt, "home"},
                                          {PersonField::kWorkPhone, chosen.WorkAt, "work"}}};
  std::vector<const Property*> gone;
  std::vector<Property> added;
  for (const Number& n : numbers) {
    if (!view.Changed(n.Field)) continue;
    const std::string& number = view.Wanted[n.Field];
    Property* tel = n.From && !beside[n.Field] ? &card.Properties[phones.At[*n.From]] : nullptr;
    if (number.empty()) {
      if (tel) gone.push_back(tel);
    } else if (tel) {
      PutNumber(card, *tel, number);
    } else {
      added.push_back(Made("TEL", TypeIs(n.Type), EscapeText(number)));
    }
  }
  RemoveWithLabels(card, gone);
  for (Property& tel : added) AddBeforeEnd(card, std::move(tel));
}

// The BDAY of a date that is known: versions before 4.0 have no date without a year, and take
// Apple's way of writing one, which iPhones read as no year. khard keeps its year 1604 when it
// edits the card (and reading takes 1604 as no year), while it turns a 3.0 --MMDD into the year
// 1900 and refuses to save --MM-DD; khal shows this form on its day, only with an age from 1604.
Property BirthdayProperty(const BirthDate& date, bool version4, DateForm form = DateForm::kBasic) {
  if (date.Year == 0 && !version4) {
    BirthDate dated = date;
    dated.Year = kNoYear;
    return Made("BDAY", {{.Name = "X-APPLE-OMIT-YEAR", .Value = std::to_string(kNoYear)}},
                BirthdayText(dated, DateForm::kExtended));
  }
  return Made("BDAY", {}, BirthdayText(date, form));
}

// The birthday takes the place of the card's first BDAY, with hyphens where that one had them;
// any other BDAY goes.
void PatchBirthday(Card& card, const DataItem& item) {
  std::vector<Property>& properties = card.Properties;
  const auto first = std::find_if(properties.begin(), properties.end(),
                                  [](const Property& p) { return p.Is("bday"); });
  const bool had = first != properties.end();
  const auto at = first - properties.begin();
  DateForm form = DateForm::kBasic;
  if (had) {
    const std::string old = TextOf(*first);
    const std::string_view day = std::string_view(old).substr(0, old.find('T'));
    if (day.find('-', 2) != std::string_view::npos) form = DateForm::kExtended;
  }
  std::erase_if(properties, [](const Property& p) { return p.Is("bday"); });
  const BirthDate date = item.GetBirthDate();
  if (date.IsUnknown()) return;
  const Property* version = card.Find("version");
  Property bday = BirthdayProperty(date, version && version->Value == "4.0", form);
  if (had) {
    properties.insert(properties.begin() + at, std::move(bday));
  } else {
    AddBeforeEnd(card, std::move(bday));
  }
}

void PatchNote(Card& card, const std::string& note) {
  Property* property = card.Find("note");
  if (note.empty()) {
    if (property) Remove(card, property);
  } else if (property) {
    Put(card, *property, EscapeText(note));
  } else {
    AddBeforeEnd(card, Made("NOTE", {}, EscapeText(note)));
  }
}

}  // namespace

// ---- The mapping ----

Contact ContactOfCard(const Card& card) {
  Contact contact;
  if (const Property* phonetic = card.Find("x-phonetic-last-name")) {
    contact.PhoneticLastname = TextOf(*phonetic);
  }
  if (const Property* phonetic = card.Find("x-phonetic-first-name")) {
    contact.PhoneticFirstname = TextOf(*phonetic);
  }
  ReadNames(card, contact);
  if (const Property* address = ChosenAddress(card)) {
    const std::vector<std::string> parts = Components(DecodedValue(*address));
    contact[PersonField::kStreet] = Component(parts, StreetPart(parts));
    contact[PersonField::kSuburb] = Component(parts, 3);
    contact[PersonField::kPostcode] = Component(parts, 5);
  }
  const CardPhones phones = PhonesOf(card);
  ChosenPhones chosen = ChoosePhones(phones.Phones);
  contact[PersonField::kHomePhone] = std::move(chosen.Home);
  contact[PersonField::kWorkPhone] = std::move(chosen.Work);
  if (const Property* birthday = card.Find("bday"))
    contact[PersonField::kBirthDate] = BirthdayValue(*birthday);
  if (const Property* note = card.Find("note")) contact[PersonField::kMessage] = TextOf(*note);
  return contact;
}

std::string CardUid(const Card& card) {
  const Property* uid = card.Find("uid");
  return uid ? TextOf(*uid) : std::string();
}

// UID, FN and N are written even when empty; the other properties only when the person has
// something for them. BEGIN and VERSION come first, and END comes last, which is where Add expects
// it in a card patched later.
Card CardOfPerson(const DataItem& item, std::string_view uid, CardVersion version) {
  const Contact person = ContactOf(item);
  Card card;
  std::vector<Property>& p = card.Properties;
  p.push_back(Made("BEGIN", {}, "VCARD"));
  p.push_back(Made("VERSION", {}, version == CardVersion::k40 ? "4.0" : "3.0"));
  p.push_back(Made("UID", {}, std::string(uid)));
  p.push_back(Made("FN", {}, EscapeText(FullName(item))));
  p.push_back(Made("N", {},
                   JoinComponents({person[PersonField::kLastname], person[PersonField::kFirstname],
                                   "", "", ""})));
  if (!person[PersonField::kStreet].empty() || !person[PersonField::kSuburb].empty() ||
      !person[PersonField::kPostcode].empty()) {
    p.push_back(
        Made("ADR", TypeIs("home"),
             JoinComponents({"", "", person[PersonField::kStreet], person[PersonField::kSuburb], "",
                             person[PersonField::kPostcode], ""})));
  }
  if (!person[PersonField::kHomePhone].empty())
    p.push_back(Made("TEL", TypeIs("home"), EscapeText(person[PersonField::kHomePhone])));
  if (!person[PersonField::kWorkPhone].empty())
    p.push_back(Made("TEL", TypeIs("work"), EscapeText(person[PersonField::kWorkPhone])));
  if (const BirthDate date = item.GetBirthDate(); !date.IsUnknown())
    p.push_back(BirthdayProperty(date, version == CardVersion::k40));
  if (!person[PersonField::kMessage].empty())
    p.push_back(Made("NOTE", {}, EscapeText(person[PersonField::kMessage])));
  p.push_back(Made("END", {}, "VCARD"));
  return card;
}

PerField<bool> StandInPhones(const Card& card) {
  const CardPhones phones = PhonesOf(card);
  const ChosenPhones chosen = ChoosePhones(phones.Phones);
  PerField<bool> stand_ins;
  if (chosen.HomeAt) {
    stand_ins[PersonField::kHomePhone] = phones.Phones[*chosen.HomeAt].Kind != PhoneKind::kHome;
  }
  if (chosen.WorkAt) {
    stand_ins[PersonField::kWorkPhone] = phones.Phones[*chosen.WorkAt].Kind != PhoneKind::kWork;
  }
  return stand_ins;
}

void PatchCard(Card& card, const DataItem& item, const PerField<bool>& beside) {
  const Contact read = ContactOfCard(card);
  const PatchView view{.Spelled = SpelledNames(read),
                       .Now = ContactOf(FitContact(read).Item),
                       .Wanted = ContactOf(item)};
  if (view.Changed(PersonField::kLastname) || view.Changed(PersonField::kFirstname)) {
    PatchNames(card, view);
  }
  if (view.Changed(PersonField::kStreet) || view.Changed(PersonField::kSuburb) ||
      view.Changed(PersonField::kPostcode)) {
    PatchAddress(card, view);
  }
  if (view.Changed(PersonField::kHomePhone) || view.Changed(PersonField::kWorkPhone)) {
    PatchPhones(card, view, beside);
  }
  if (view.Changed(PersonField::kBirthDate)) PatchBirthday(card, item);
  if (view.Changed(PersonField::kMessage)) PatchNote(card, view.Wanted[PersonField::kMessage]);
}

// ---- Files ----

std::string WriteVCards(const std::vector<DataItem>& items) {
  std::string out;
  out.reserve(items.size() * 300);
  // Made from the whole list at once; the entry at each index belongs to the item at the same
  // index.
  const std::vector<std::string> uuids = PersonUuids(items);
  for (std::size_t i = 0; i < items.size(); ++i) {
    AppendCard(out, CardOfPerson(items[i], "urn:uuid:" + uuids[i]));
  }
  return out;
}

// The callback holds `this`, so the reader has to stay where it was built; copying is deleted for
// that reason.
VCardReader::VCardReader(ContactSink each)
    : each_(std::move(each)), cards_({}, [this](Card&& card) { Take(card); }) {}

void VCardReader::Take(const Card& card) {
  if (IsGroupCard(card)) {
    ++groups_;
    return;
  }
  const bool mapped = std::any_of(card.Properties.begin(), card.Properties.end(), IsMapped);
  Contact contact;
  if (mapped) contact = ContactOfCard(card);
  if (!mapped || HoldsNothing(contact)) {
    if (empty_++ == 0) first_empty_ = card.Line;
    return;
  }
  if (each_) {
    each_(std::move(contact), {});
  } else {
    result_.Contacts.push_back(std::move(contact));
  }
}

bool VCardReader::Feed(std::string_view bytes) {
  return cards_.Feed(bytes);
}

ReadResult VCardReader::Finish() {
  if (!cards_.Finish()) {
    ReadResult refused;
    refused.Error = cards_.Error();
    return refused;
  }
  result_.Notes = cards_.Lines();
  if (groups_ > 0) {
    result_.Notes.push_back(std::to_string(groups_) +
                            (groups_ == 1 ? " group card" : " group cards") +
                            " passed over: a group is not a person");
  }
  if (empty_ == 1) {
    result_.Notes.push_back("the card of line " + std::to_string(first_empty_) +
                            " holds nothing the book keeps: left out");
  } else if (empty_ > 1) {
    result_.Notes.push_back(std::to_string(empty_) +
                            " cards hold nothing the book keeps, the first at line " +
                            std::to_string(first_empty_) + ": left out");
  }
  return std::move(result_);
}

ReadResult ReadVCards(std::string_view file) {
  VCardReader reader;
  // The return value can be ignored, as Finish reports a refusal.
  reader.Feed(file);
  return reader.Finish();
}

Done ReadVCardPieces(const NextPiece& next, const ContactSink& each,
                     std::vector<std::string>& notes) {
  // Without `each`, the people are read and let go, never kept.
  ContactSink sink = each;
  if (!sink) sink = [](Contact&&, std::vector<std::string>&&) {};
  VCardReader reader(std::move(sink));
  while (true) {
    const std::optional<std::string_view> piece = next();
    if (!piece) return Failure<>{"it cannot be read"};
    if (piece->empty() || !reader.Feed(*piece)) break;
  }
  ReadResult read = reader.Finish();
  notes = std::move(read.Notes);
  if (!read.Ok()) return Failure<>{read.Error};
  return {};
}

Done ReadVCardText(std::string_view file, const ContactSink& each,
                   std::vector<std::string>& notes) {
  bool given = false;
  return ReadVCardPieces(
      [&]() -> std::optional<std::string_view> {
        if (given) return std::string_view();
        given = true;
        return file;
      },
      each, notes);
}

}  // namespace kinfolio::exchange
