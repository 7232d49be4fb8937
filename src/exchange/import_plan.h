#pragma once
// Which people of an imported file join the book, and what is said about the others.

#include <functional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "exchange/person.h"
#include "store/book.h"

namespace kinfolio::exchange {

struct ImportPlan {
  std::vector<DataItem> Added;  // in the order of the file
  // For standard error, one per problem, in the order of the file: each person skipped or not
  // added by name ("Ann Lee: skipped, already in the book"), each field that did not fit.
  // (PlanImport only: an ImportPlanner says its lines as they come.)
  std::vector<std::string> Lines;
  int Skipped = 0;   // already in the book (or earlier in the file)
  int Cut = 0;       // added, with at least one field not as the file had it
  int NotAdded = 0;  // no room left in the book, no name at all, or refused by the form's check
};

// Plans an import one person at a time, so that a file of any length needs memory for the book
// and the people added only: each line about a person is handed on at once.
class ImportPlanner {
 public:
  using LineSink = std::function<void(const std::string&)>;

  // `book` holds the people in the book now; `today` is the latest date of birth the form takes.
  ImportPlanner(const std::vector<DataItem>& book, const BirthDate& today, LineSink say);

  // Fits the contact and takes it when the book does not hold it yet, has room, and the form
  // would take it (CheckPerson); else names it. `left_out` names what the file held of the person
  // that the book has no place for.
  void Add(const Contact& contact, std::span<const std::string> left_out = {});

  // The plan, after the last person; says that the book is full if it is.
  ImportPlan Finish();

 private:
  ImportPlan plan_;
  BirthDate today_;
  LineSink say_;
  std::size_t room_;
  std::unordered_set<std::string> in_book_;
  std::unordered_set<std::string> in_file_;  // the people of the file added so far
  bool full_ = false;
  int number_ = 0;
};

// Fits each contact and takes those the book does not hold yet while there is room for them, if
// the form would take them (CheckPerson, with `today` the latest date of birth); the others are
// named. `book` holds the people in the book now.
ImportPlan PlanImport(const std::vector<DataItem>& book, const std::vector<Contact>& contacts,
                      const BirthDate& today);

// "<n> added, <n> skipped, <n> cut, <n> not added"
std::string SummaryLine(const ImportPlan& plan);

}  // namespace kinfolio::exchange
