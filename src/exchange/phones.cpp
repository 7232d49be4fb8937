/*
 * Picks a home and a work number from a labelled list, and turns free-text labels into the kinds
 * that choice is made by. ChoosePhones tries one source after another through First and
 * PreferredPersonal, which return pointers into the caller's list, and from these it works out
 * both the texts and their positions. PhoneKindOfLabel matches words against a table whose order
 * settles labels that hold several of them.
 */
#include "exchange/phones.h"

#include <array>
#include <utility>

#include "text/text.h"

namespace kinfolio::exchange {

namespace {

const LabelledPhone* First(std::span<const LabelledPhone> phones, PhoneKind kind,
                           const LabelledPhone* besides = nullptr) {
  // `besides` is compared by address, not by number, so a second entry with the same number still
  // counts as another phone.
  for (const LabelledPhone& phone : phones) {
    if (phone.Kind == kind && !phone.Number.empty() && &phone != besides) return &phone;
  }
  return nullptr;
}

const LabelledPhone* PreferredPersonal(std::span<const LabelledPhone> phones) {
  for (const LabelledPhone& phone : phones) {
    // Preference counts among mobile and other numbers alone; a preferred work number or fax is
    // not taken for home.
    const bool personal = phone.Kind == PhoneKind::kMobile || phone.Kind == PhoneKind::kOther;
    if (personal && phone.Preferred && !phone.Number.empty()) return &phone;
  }
  return nullptr;
}

// Words of labels, lower case, and the kind each names; the first of the table that a label
// holds decides, so "Work Fax" is a fax and "Home Office" is work.
constexpr std::array<std::pair<std::string_view, PhoneKind>, 14> kLabelWords = {{
    {"fax", PhoneKind::kFax},
    {"pager", PhoneKind::kPager},
    {"beeper", PhoneKind::kPager},
    {"mobile", PhoneKind::kMobile},
    {"cell", PhoneKind::kMobile},
    {"iphone", PhoneKind::kMobile},
    {"handy", PhoneKind::kMobile},
    {"work", PhoneKind::kWork},
    {"office", PhoneKind::kWork},
    {"business", PhoneKind::kWork},
    {"company", PhoneKind::kWork},
    {"home", PhoneKind::kHome},
    {"private", PhoneKind::kHome},
    {"residence", PhoneKind::kHome},
}};

}  // namespace

ChosenPhones ChoosePhones(std::span<const LabelledPhone> phones) {
  const LabelledPhone* home = First(phones, PhoneKind::kHome);
  if (!home) home = PreferredPersonal(phones);
  if (!home) home = First(phones, PhoneKind::kMobile);
  if (!home) home = First(phones, PhoneKind::kOther);
  const LabelledPhone* work = First(phones, PhoneKind::kWork);
  // Passing `home` keeps one mobile from filling both places. With mobiles A and B and no other
  // numbers, home is A and work is B; if B is preferred, home is B and work is A. A single mobile
  // leaves work empty.
  if (!work) work = First(phones, PhoneKind::kMobile, home);
  ChosenPhones chosen;
  if (home) {
    chosen.Home = home->Number;
    // The pointer lies inside `phones`, so the difference is its index in the caller's list, empty
    // numbers counted.
    chosen.HomeAt = static_cast<std::size_t>(home - phones.data());
  }
  if (work) {
    chosen.Work = work->Number;
    chosen.WorkAt = static_cast<std::size_t>(work - phones.data());
  }
  return chosen;
}

std::string_view PhoneKindWord(PhoneKind kind) {
  switch (kind) {
    case PhoneKind::kHome:
      return "home";
    case PhoneKind::kWork:
      return "work";
    case PhoneKind::kMobile:
      return "mobile";
    case PhoneKind::kFax:
      return "fax";
    case PhoneKind::kPager:
      return "pager";
    case PhoneKind::kOther:
      break;
  }
  return "other";
}

PhoneKind PhoneKindOfLabel(std::string_view label) {
  std::string word;
  for (const char c : label) {
    if (c != ' ' && c != '\t' && c != '-' && c != '_') word += LowerAscii(c);
  }
  // The underscores are gone by now, so "_$!<Mobile>!$_" arrives as "$!<mobile>!$" and loses three
  // characters at each end. The two marks cannot overlap, so the size is at least 6 and the
  // subtraction cannot wrap.
  if (word.starts_with("$!<") && word.ends_with(">!$")) word = word.substr(3, word.size() - 6);
  for (const auto& [text, kind] : kLabelWords) {
    if (word.find(text) != std::string::npos) return kind;
  }
  return PhoneKind::kOther;
}

}  // namespace kinfolio::exchange
