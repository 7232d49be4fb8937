#include "exchange/import_plan.h"

#include <cstddef>
#include <unordered_set>

#include "store/check_person.h"

namespace kinfolio::exchange {

ImportPlan PlanImport(const std::vector<DataItem>& book, const std::vector<Contact>& contacts,
                      const BirthDate& today) {
  ImportPlan plan;
  const std::size_t room = book.size() < kMaxItems ? kMaxItems - book.size() : 0;
  std::unordered_set<std::string> known;
  for (const DataItem& item : book) known.insert(PersonKey(item));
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
    if (!known.insert(PersonKey(person.Item)).second) {
      ++plan.Skipped;
      continue;
    }
    if (plan.Added.size() >= room) {
      full = true;
      ++plan.NotAdded;
      continue;
    }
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
