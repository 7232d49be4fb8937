#include "exchange/vcard.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "exchange/content_line.h"
#include "exchange/person_uid.h"
#include "exchange/phones.h"
#include "text/cp437.h"
#include "text/text.h"

namespace kinfolio::exchange {

namespace {

// ---- Properties of a card ----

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

std::string Component(const std::vector<std::string>& parts, std::size_t index) {
  return index < parts.size() ? parts[index] : std::string();
}

std::string TextOf(const Property& property) {
  return Unescaped(DecodedValue(property));
}

// The address a person's street, suburb and postcode come from: the home one, else one that is
// not for work, else the first.
const Property* ChosenAddress(const Card& card) {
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

// The label Apple gives a property through its group: "item1.X-ABLabel:Office".
const Property* GroupLabel(const Card& card, const Property& property) {
  if (property.Group.empty()) return nullptr;
  for (const Property& p : card.Properties) {
    if (p.Is("x-ablabel") && SameWord(p.Group, property.Group)) return &p;
  }
  return nullptr;
}

// The kind of a TEL from its types (standard ones and labels such as X-Business alike) and the
// label of its group: a fax or a pager whatever else it says, then the group's label, then a
// mobile, a work and a home number.
PhoneKind KindOfTel(const Card& card, const Property& tel) {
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
  if (const Property* label = GroupLabel(card, tel)) {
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
  if (SameWord(std::string_view(text).substr(0, 4), "tel:")) text.erase(0, 4);
  return text;
}

// The birthday text; a year that X-APPLE-OMIT-YEAR names is one the writer did not know.
std::string BirthdayValue(const Property& property) {
  std::string text = TextOf(property);
  const Parameter* omitted = property.Find("x-apple-omit-year");
  if (omitted && text.size() >= 4 && text.compare(0, 4, omitted->Value) == 0) {
    text = "--" + text.substr(text.size() >= 5 && text[4] == '-' ? 5 : 4);
  }
  return text;
}

// ---- Reading ----

// The last and first names: from N; a company card's whole name as the last name (without the
// phonetic names of a person); else the last word of FN as the last name.
void ReadNames(const Card& card, Contact& contact) {
  const Property* n = card.Find("n");
  if (n) {
    const std::vector<std::string> parts = Components(DecodedValue(*n));
    contact[PersonField::kLastname] = Component(parts, 0);
    contact[PersonField::kFirstname] = Component(parts, 1);
  }
  const Property* show_as = card.Find("x-abshowas");
  const bool company = show_as && SameWord(TextOf(*show_as), "company");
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

std::vector<LabelledPhone> PhonesOf(const Card& card) {
  std::vector<LabelledPhone> phones;
  for (const Property& p : card.Properties) {
    if (!p.Is("tel")) continue;
    phones.push_back({.Number = NumberOf(p),
                      .Kind = KindOfTel(card, p),
                      .Preferred = p.HasType("pref") || p.Find("pref") != nullptr});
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
  const bool ascii = std::all_of(escaped.begin(), escaped.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  SetValue(property, std::move(escaped));
  if (!ascii && IsVersion21(card)) property.Parameters.push_back({"CHARSET", "UTF-8"});
}

// Adds a property before END:VCARD.
void Add(Card& card, Property property) {
  const auto end = card.Properties.empty() ? card.Properties.end() : card.Properties.end() - 1;
  card.Properties.insert(end, std::move(property));
}

void Remove(Card& card, const Property* property) {
  std::erase_if(card.Properties, [property](const Property& p) { return &p == property; });
}

Property* Mutable(Card& card, const Property* property) {
  for (Property& p : card.Properties) {
    if (&p == property) return &p;
  }
  return nullptr;
}

void PatchNames(Card& card, const Contact& wanted, const DataItem& item) {
  if (Property* n = card.Find("n")) {
    std::vector<std::string> parts = Components(DecodedValue(*n));
    parts.resize(std::max<std::size_t>(parts.size(), 5));
    parts[0] = wanted[PersonField::kLastname];
    parts[1] = wanted[PersonField::kFirstname];
    Put(card, *n, JoinComponents(parts));
  } else {
    Add(card, Made("N", {},
                   JoinComponents({wanted[PersonField::kLastname], wanted[PersonField::kFirstname],
                                   "", "", ""})));
  }
  if (Property* fn = card.Find("fn")) {
    Put(card, *fn, EscapeText(FullName(item)));
  } else {
    Add(card, Made("FN", {}, EscapeText(FullName(item))));
  }
}

void PatchAddress(Card& card, const Contact& wanted) {
  Property* address = Mutable(card, ChosenAddress(card));
  if (wanted[PersonField::kStreet].empty() && wanted[PersonField::kSuburb].empty() &&
      wanted[PersonField::kPostcode].empty()) {
    if (address) Remove(card, address);
    return;
  }
  if (!address) {
    Add(card,
        Made("ADR", TypeIs("home"),
             JoinComponents({"", "", wanted[PersonField::kStreet], wanted[PersonField::kSuburb], "",
                             wanted[PersonField::kPostcode], ""})));
    return;
  }
  std::vector<std::string> parts = Components(DecodedValue(*address));
  parts.resize(std::max<std::size_t>(parts.size(), 7));
  if (parts[2].empty()) parts[0].clear(), parts[1].clear();  // the street came from one of them
  parts[2] = wanted[PersonField::kStreet];
  parts[3] = wanted[PersonField::kSuburb];
  parts[5] = wanted[PersonField::kPostcode];
  Put(card, *address, JoinComponents(parts));
}

void PatchPhone(Card& card, PhoneKind kind, const std::string& number) {
  Property* tel = nullptr;
  for (Property& p : card.Properties) {
    if (p.Is("tel") && KindOfTel(card, p) == kind) {
      tel = &p;
      break;
    }
  }
  if (number.empty()) {
    if (tel) Remove(card, tel);
    return;
  }
  if (!tel) {
    Add(card, Made("TEL", TypeIs(kind == PhoneKind::kHome ? "home" : "work"), EscapeText(number)));
    return;
  }
  const Parameter* value = tel->Find("value");
  const bool uri = value && SameWord(value->Value, "uri");
  Put(card, *tel, uri ? "tel:" + number : EscapeText(number));
}

// The BDAY of a date that is known: versions before 4.0 have no date without a year, and take
// Apple's way of writing one.
Property BirthdayProperty(const BirthDate& date, bool version4) {
  if (date.Year == 0 && !version4) {
    BirthDate dated = date;
    dated.Year = 1604;
    return Made("BDAY", {{"X-APPLE-OMIT-YEAR", "1604"}}, BirthdayText(dated, DateForm::kExtended));
  }
  return Made("BDAY", {}, BirthdayText(date, DateForm::kBasic));
}

void PatchBirthday(Card& card, const DataItem& item) {
  std::erase_if(card.Properties, [](const Property& p) { return p.Is("bday"); });
  const BirthDate date = item.GetBirthDate();
  if (date.IsUnknown()) return;
  const Property* version = card.Find("version");
  Add(card, BirthdayProperty(date, version && version->Value == "4.0"));
}

void PatchNote(Card& card, const std::string& note) {
  Property* property = card.Find("note");
  if (note.empty()) {
    if (property) Remove(card, property);
  } else if (property) {
    Put(card, *property, EscapeText(note));
  } else {
    Add(card, Made("NOTE", {}, EscapeText(note)));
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
    for (const std::size_t street_part : {2, 1, 0}) {
      contact[PersonField::kStreet] = Component(parts, street_part);
      if (!contact[PersonField::kStreet].empty()) break;
    }
    contact[PersonField::kSuburb] = Component(parts, 3);
    contact[PersonField::kPostcode] = Component(parts, 5);
  }
  const std::vector<LabelledPhone> phones = PhonesOf(card);
  ChosenPhones chosen = ChoosePhones(phones);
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

void PatchCard(Card& card, const DataItem& item) {
  // What the card gives now, as the book would hold it, beside what the book holds.
  const Contact now = ContactOf(FitContact(ContactOfCard(card)).Item);
  const Contact wanted = ContactOf(item);
  if (now[PersonField::kLastname] != wanted[PersonField::kLastname] ||
      now[PersonField::kFirstname] != wanted[PersonField::kFirstname]) {
    PatchNames(card, wanted, item);
  }
  if (now[PersonField::kStreet] != wanted[PersonField::kStreet] ||
      now[PersonField::kSuburb] != wanted[PersonField::kSuburb] ||
      now[PersonField::kPostcode] != wanted[PersonField::kPostcode]) {
    PatchAddress(card, wanted);
  }
  if (now[PersonField::kHomePhone] != wanted[PersonField::kHomePhone])
    PatchPhone(card, PhoneKind::kHome, wanted[PersonField::kHomePhone]);
  if (now[PersonField::kWorkPhone] != wanted[PersonField::kWorkPhone])
    PatchPhone(card, PhoneKind::kWork, wanted[PersonField::kWorkPhone]);
  if (now[PersonField::kBirthDate] != wanted[PersonField::kBirthDate]) PatchBirthday(card, item);
  if (now[PersonField::kMessage] != wanted[PersonField::kMessage])
    PatchNote(card, wanted[PersonField::kMessage]);
}

// ---- Files ----

std::string WriteVCards(const std::vector<DataItem>& items) {
  std::string out;
  out.reserve(items.size() * 300);
  const std::vector<std::string> uuids = PersonUuids(items);
  for (std::size_t i = 0; i < items.size(); ++i) {
    AppendCard(out, CardOfPerson(items[i], "urn:uuid:" + uuids[i]));
  }
  return out;
}

VCardReader::VCardReader(ContactSink each)
    : each_(std::move(each)), cards_({}, [this](Card&& card) { Take(card); }) {}

void VCardReader::Take(const Card& card) {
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
  reader.Feed(file);
  return reader.Finish();
}

std::string ReadVCardPieces(const NextPiece& next, const ContactSink& each,
                            std::vector<std::string>& notes) {
  // Without `each`, the people are read and let go, never kept.
  ContactSink sink = each;
  if (!sink) sink = [](Contact&&, std::vector<std::string>&&) {};
  VCardReader reader(std::move(sink));
  while (true) {
    const std::optional<std::string_view> piece = next();
    if (!piece) return "it cannot be read";
    if (piece->empty() || !reader.Feed(*piece)) break;
  }
  ReadResult read = reader.Finish();
  notes = std::move(read.Notes);
  return read.Error;
}

std::string ReadVCardText(std::string_view file, const ContactSink& each,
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
