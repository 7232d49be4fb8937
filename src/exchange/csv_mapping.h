#pragma once
// From the fields of a CSV file to people: the header row understood as the columns the book
// reads, each row's values gathered by what they hold and made a person, and the line naming the
// columns the book has no place for.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/csv_columns.h"
#include "exchange/csv_reader.h"
#include "exchange/person.h"

namespace kinfolio::exchange::csv {

// The values of one address of a row.
struct AddressValues {
  PhoneKind Of = PhoneKind::kOther;
  bool Numbered = false;  // its kind stands in its label
  std::string Label{};
  std::string Street{};
  std::string Suburb{};
  std::string Postcode{};

  bool Empty() const { return Street.empty() && Suburb.empty() && Postcode.empty(); }
  bool IsHome() const;
  std::string KindText() const;  // "home", "work", "other", a label's text or "unlabelled"
  std::string Text() const;      // the street, suburb and postcode with ", " between
  void Clear() { Label.clear(), Street.clear(), Suburb.clear(), Postcode.clear(); }
};

// The values of one phone column (or numbered phone) of a row.
struct PhoneValues {
  PhoneKind Of = PhoneKind::kOther;
  bool Numbered = false;  // its kind stands in its label
  bool Preferred = false;
  std::string_view Between{};  // what stands between several numbers of one field
  std::string Label{};
  std::string Number{};

  void Clear() { Label.clear(), Number.clear(); }
};

// How the columns of a file are read: the header row understood.
struct Layout {
  // A column the book reads, or one known for the value that says nothing, in the order of the
  // columns.
  struct Use {
    std::size_t Column;
    std::size_t Row;  // of the table of columns
    Part Holds;
    std::uint32_t Group;  // the address or phone it belongs to
  };
  std::vector<Use> Uses;
  std::size_t Columns = 0;
  std::vector<AddressValues> Addresses;  // one for each address of the header, without values
  std::vector<PhoneValues> Phones;       // one for each phone of the header, without values
  std::vector<std::size_t> Again;        // the columns of a known name already read, in order
  std::vector<bool> HoldsValue;          // for each column the book has no place for: some row
                                         // has a value in it that says something
  std::size_t HeaderBegin = 0;           // where the header row starts in the text
};

// Reads the header row: the layout of the columns, or why the file cannot be read.
std::optional<Layout> ReadHeader(FieldReader& reader, std::optional<ByteCharset> bytes,
                                 std::string& error);

// The values of one row, by what they hold.
struct RowValues {
  std::string Lastname, Firstname, PhoneticLastname, PhoneticFirstname, FullName, Company, Birthday,
      BirthYear, BirthMonth, BirthDay, Message;
  std::vector<AddressValues> Addresses;
  std::vector<PhoneValues> Phones;

  explicit RowValues(const Layout& layout) : Addresses(layout.Addresses), Phones(layout.Phones) {}
  // Keeps the value of a column: the first of a name, the lines of a street joined.
  void Take(const Layout::Use& use, std::string value);
  void Clear();

 private:
  std::string* Scalar(Part part);
};

// What reading one row found.
struct RowRead {
  std::size_t Fields = 0;
  bool AnyValue = false;  // false for a row of empty fields
};

// Reads one row into `row`, which holds the values of no earlier row then, and notes in the
// layout the columns it has no place for that hold a value; false, with `error` set, when the
// text is not CSV.
bool ReadRow(FieldReader& reader, std::optional<ByteCharset> bytes, Layout& layout, RowValues& row,
             RowRead& read, std::string& error);

// The person of a row, and in `left_out` what the book has no place for.
Contact MakeContact(const RowValues& row, std::vector<std::string>& left_out);

// The line about columns with a value that nothing reads, or "" when there are none.
std::string IgnoredColumnsLine(std::string_view text, char separator, const Layout& layout,
                               std::optional<ByteCharset> bytes);

}  // namespace kinfolio::exchange::csv
