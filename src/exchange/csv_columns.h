#pragma once
// The columns of the CSV files the import reads, as data: the header names of Kinfolio's own
// files and of the programs people move from, what each column holds for the book, and the
// programs' quirks as rows of the same table.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "exchange/phones.h"

namespace kinfolio::exchange::csv {

// What a column of a file holds for the book.
enum class Part : std::uint8_t {
  kLastname,
  kFirstname,
  kPhoneticLastname,  // the last name as it is said, in any script
  kPhoneticFirstname,
  kFullName,  // the whole name, read when the file gives neither last nor first name
  kCompany,   // the name of a card that has no person's name
  kStreet,    // a line of the street; an address's lines are joined with ", "
  kSuburb,
  kPostcode,
  kAddressLabel,  // the kind of a numbered address: "Home", "Work"...
  kPhone,
  kPhoneLabel,  // the kind of a numbered phone: "Mobile", "Home Fax", "* Work"...
  kBirthday,
  kBirthYear,
  kBirthMonth,
  kBirthDay,
  kMessage,
  kNothing,  // nothing the book holds: a column known only for the value that says nothing
};

struct ColumnName {
  // Case and blanks are ignored; "#" stands for a number from 1 to 99, as in Google's
  // "Phone 1 - Value", whose kind stands in the "Phone 1 - Label" of the same number.
  std::string_view Name;
  Part Holds = Part::kNothing;
  // The kind of number or address the column is of (an address is home, work or other); a
  // numbered column takes its kind from its label instead.
  PhoneKind Of = PhoneKind::kOther;
  bool Preferred = false;  // the number a person is called at first
  // What stands between several values of one field.
  std::string_view Between{};
  // This row, in place of the first of its name, where the header also has a column of this.
  std::optional<Part> Beside{};
  // The value the program writes in every row where it knows nothing: a column that holds only
  // this (or nothing) is not named as one the book has no place for.
  std::string_view SaysNothing{};

  constexpr bool Numbered() const { return Name.find('#') != std::string_view::npos; }
};

// Numbered columns beyond this are passed over: Google numbers from 1, a few per person.
inline constexpr std::int32_t kMaxColumnNumber = 99;

// Every column read: Kinfolio's own (named as the book's fields are), then the other programs'.
std::span<const ColumnName> ColumnNames();

// A header name as the table is searched by: ASCII letters small, blanks left out.
std::string Normalized(std::string_view name);

// The row of a normalized header name in `ColumnNames`, and the number "#" stood for (0 for a
// name without one). Of the rows of one name, the first.
struct KnownColumn {
  std::size_t Row = 0;
  std::int32_t Number = 0;
};
std::optional<KnownColumn> FindColumn(const std::string& normalized);

// The later row of the name of `row` that stands for it beside another column (the later row's
// `Beside`), if there is one.
std::optional<std::size_t> RowBeside(std::size_t row);

}  // namespace kinfolio::exchange::csv
