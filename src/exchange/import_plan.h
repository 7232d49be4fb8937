#pragma once
// Which people of an imported file join the book, and what is said about the others.

#include <string>
#include <vector>

#include "exchange/person.h"
#include "store/book.h"

namespace kinfolio::exchange {

struct ImportPlan {
  std::vector<DataItem> Added;  // in the order of the file
  // For standard error, one per problem, in the order of the file: each person skipped or not
  // added by name ("Ann Lee: skipped, already in the book"), each field that did not fit.
  std::vector<std::string> Lines;
  int Skipped = 0;   // already in the book (or earlier in the file)
  int Cut = 0;       // added, with at least one field not as the file had it
  int NotAdded = 0;  // no room left in the book, no name at all, or refused by the form's check
};

// Fits each contact and takes those the book does not hold yet while there is room for them, if
// the form would take them (CheckPerson, with `today` the latest date of birth); the others are
// named. `book` holds the people in the book now.
ImportPlan PlanImport(const std::vector<DataItem>& book, const std::vector<Contact>& contacts,
                      const BirthDate& today);

// "<n> added, <n> skipped, <n> cut, <n> not added"
std::string SummaryLine(const ImportPlan& plan);

}  // namespace kinfolio::exchange
