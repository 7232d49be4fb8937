#pragma once
// The book holds two telephone numbers, home and work; exchange files hold any number of them,
// each with a label. This chooses the two.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kinfolio::exchange {

// The kind of a number, and of an address (home, work or other), as a file labels it.
enum class PhoneKind : std::uint8_t { kHome, kWork, kMobile, kOther, kFax, kPager };

// The kind in the words of the import's lines: "home", "work", "mobile", "other", "fax", "pager".
std::string_view PhoneKindWord(PhoneKind kind);

// A number as a file labels it.
struct LabelledPhone {
  std::string Number;
  PhoneKind Kind = PhoneKind::kOther;
  bool Preferred = false;
};

struct ChosenPhones {
  std::string Home;
  std::string Work;
  // Where in the list each came from, so that a change of the number changes that one.
  std::optional<std::size_t> HomeAt;
  std::optional<std::size_t> WorkAt;
};

// Home: the first home number; else the preferred one of the mobile and other numbers; else the
// first mobile; else the first other number. Work: the first work number; else a mobile that is
// not the home one. A fax or a pager never; an empty number is passed over.
ChosenPhones ChoosePhones(std::span<const LabelledPhone> phones);

// The kind a label names, case and blanks ignored, Apple's "_$!<...>!$_" form included: Home,
// Private; Work, Office, Business, Company; Mobile, Cell, iPhone; Fax (home or work); Pager;
// anything else (Main, Other, a name) is kOther.
PhoneKind PhoneKindOfLabel(std::string_view label);

}  // namespace kinfolio::exchange
