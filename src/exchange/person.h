#pragma once
// One person between the book and an exchange file: the texts as the file holds them, and the
// fitting of those texts into a book item.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/book.h"
#include "store/person_fields.h"

namespace kinfolio::exchange {

// A person as an exchange file carries them: one UTF-8 text for each field (kPersonFieldTable),
// the postcode and the birthday as written there; and the names as they are said, where the
// file gives them (an iPhone's X-PHONETIC-LAST-NAME, Google's "Phonetic Last Name"), in any
// script, which the book takes for names of scripts code page 437 lacks.
struct Contact : PerField<std::string> {
  std::string PhoneticLastname;
  std::string PhoneticFirstname;

  friend bool operator==(const Contact&, const Contact&) = default;
};

// What reading a whole file gave: every person in it, or why the file cannot be read.
struct ReadResult {
  std::vector<Contact> Contacts;
  std::string Error;               // empty when the whole file was read
  std::vector<std::string> Notes;  // about the file as a whole (the columns it ignores)

  bool Ok() const { return Error.empty(); }
};

// A person made ready for the book, with one line for each field that did not fit as it was.
struct FittedPerson {
  DataItem Item;
  std::string Name;                   // as the file has it, for the lines: "Ann Lee"
  std::vector<std::string> Problems;  // "Ann Lee: Street cut to 25 characters"
  // A text of another script found no transliterator (exchange/book_letters.h): its letters are
  // "?" here, and would be Latin letters in a run that has one.
  bool Unwritten = false;
};

// The name a line on standard error gives a person, as the file has it ("Ann Lee", or the one
// name there is), with control characters shown as "?".
std::string PersonName(const Contact& contact);

// The first name of a person who has one name only (a one-name card, a company): the name is
// their last name, and this single hyphen, which the form takes, their first. The exporters
// write it back as no first name.
inline constexpr std::string_view kOneNameFirstname = "-";

// A contact with one name only: the name as the last name, kOneNameFirstname as the first.
Contact WithBothNames(Contact contact);

// Fits a contact into a book item: texts in code page 437 (ToBookLetters: other scripts in Latin
// letters, names from their phonetic names first) and cut to their fields (one name alone
// becomes the last name, with kOneNameFirstname), the postcode a number up to 999999 (else
// 0), the birthday a date the book holds (else unknown). `left_out` names the values of the
// file that have no place in the book (a third number, a second address); they are problems of
// the person too.
FittedPerson FitContact(const Contact& contact, std::span<const std::string> left_out = {});

// How a reader hands on each person as soon as it is read: the texts of the book's fields, and
// the values the book has no place for, each as a line that names the value.
using ContactSink = std::function<void(Contact&& contact, std::vector<std::string>&& left_out)>;

// A text of a file as a problem line shows it: control characters and bytes that are not UTF-8
// as "?", at most 40 characters.
std::string ShownText(std::string_view utf8);

// The birthday forms of vCard and ISO 8601: YYYYMMDD, YYYY-MM-DD, --MMDD, --MM-DD (no year), each
// optionally followed by a time from "T"; and the forms spreadsheets and mail programs write,
// M/D/YYYY and D.M.YYYY (month and day of one or two digits). A year 0 is a year not known; an
// empty text, and the 0/0/00 of a mail program's empty date, is an unknown date (0/0/0). Nothing
// for a text that is no full date the book can hold. Blanks around the text are passed over.
std::optional<BirthDate> ParseBirthday(std::string_view text);

// "YYYY-MM-DD", "--MM-DD" for year 0, "" for 0/0/0; the compact forms drop the hyphens inside
// the date ("YYYYMMDD", "--MMDD").
enum class DateForm { kExtended, kBasic };
std::string BirthdayText(const BirthDate& date, DateForm form);

// Who is the same person, to an import and to a sync pairing people anew: the last name, first
// name and birth date as one text, the names' letters folded as SEARCH folds them (case and
// accents aside: "LEE" is "Lée"), blanks at either end dropped and runs of blanks as one. A first
// name of kOneNameFirstname counts as none.
std::string PersonKey(const DataItem& item);

// "Firstname Lastname" in UTF-8, either alone when the other is empty (kOneNameFirstname counts
// as empty).
std::string FullName(const DataItem& item);

// The people's fields as UTF-8 texts, the postcode empty when 0, the birthday in the extended
// form, a first name of kOneNameFirstname empty.
Contact ContactOf(const DataItem& item);

}  // namespace kinfolio::exchange
