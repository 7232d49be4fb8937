#include "exchange/import_plan.h"

#include <cstddef>
#include <unordered_set>
#include <utility>

#include "store/check_person.h"

namespace kinfolio::exchange {

ImportPlan PlanImport(const std::vector<DataItem>& book, const std::vector<Contact>& contacts,
                      const BirthDate& today) {
  ImportPlan plan;
  const std::size_t room = book.size() < kMaxItems ? kMaxItems - book.size() : 0;
  std::unordered_set<std::string> in_book;
  for (const DataItem& item : book) in_book.insert(PersonKey(item));
  std::unordered_set<std::string> in_file;  // the people of the file added so far
  bool full = false;
  int number = 0;
  for (const Contact& contact : contacts) {
    ++number;
    FittedPerson person = FitContact(contact);
    if (person.Item.Lastname.View().empty() && person.Item.Firstname.View().empty()) {
      plan.Lines.push_back("person " + std::to_string(number) + " of the file has no name");
      ++plan.NotAdded;
      continue;
    }
    // Only people the form would take: the book could not update the others.
    if (const PersonCheck check = CheckPerson(EntryOf(person.Item), today); !check.Ok()) {
      plan.Lines.push_back(person.Name + ": not added, " + std::string(check.Message));
      ++plan.NotAdded;
      continue;
    }
    std::string key = PersonKey(person.Item);
    if (in_book.contains(key) || in_file.contains(key)) {
      plan.Lines.push_back(PersonName(contact) + (in_book.contains(key)
                                                      ? ": skipped, already in the book"
                                                      : ": skipped, already earlier in the file"));
      ++plan.Skipped;
      continue;
    }
    if (plan.Added.size() >= room) {
      full = true;
      plan.Lines.push_back(PersonName(contact) + ": not added, the book is full");
      ++plan.NotAdded;
      continue;
    }
    in_file.insert(std::move(key));
    if (!person.Problems.empty()) ++plan.Cut;
    plan.Lines.insert(plan.Lines.end(), person.Problems.begin(), person.Problems.end());
    plan.Added.push_back(person.Item);
  }
  if (full) {
    plan.Lines.push_back("the book is full at " + std::to_string(kMaxItems) + " people");
  }
  return plan;
}

std::string SummaryLine(const ImportPlan& plan) {
  return std::to_string(plan.Added.size()) + " added, " + std::to_string(plan.Skipped) +
         " skipped, " + std::to_string(plan.Cut) + " cut, " + std::to_string(plan.NotAdded) +
         " not added";
}

}  // namespace kinfolio::exchange
