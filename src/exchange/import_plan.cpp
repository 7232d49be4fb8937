/*
 * Decides for each person of a file whether the book takes them, counts the outcome and says a
 * line per problem. Add fits the contact and then asks in turn whether it has a name, passes the
 * form's check, is new and finds room; the first failure ends it. Finish comes last, since it
 * moves the plan out. PlanImport runs the planner over a whole list and collects its lines.
 */
#include "exchange/import_plan.h"

#include <cstddef>
#include <unordered_set>
#include <utility>

#include "store/check_person.h"
#include "text/text.h"

namespace kinfolio::exchange {

// A book at or over kMaxItems gets room 0; the bare unsigned subtraction would wrap to a huge
// number.
ImportPlanner::ImportPlanner(const std::vector<DataItem>& book, const BirthDate& today,
                             LineSink say)
    : today_(today),
      say_(std::move(say)),
      room_(book.size() < kMaxItems ? kMaxItems - book.size() : 0) {
  for (const DataItem& item : book) in_book_.insert(PersonKey(item));
}

void ImportPlanner::Add(const Contact& contact, std::span<const std::string> left_out) {
  ++number_;
  FittedPerson person = FitContact(contact, left_out);
  if (person.Item.Lastname.View().empty() && person.Item.Firstname.View().empty()) {
    say_("person " + std::to_string(number_) + " of the file has no name");
    ++plan_.NotAdded;
    return;
  }
  // Only people the form would take: the book could not update the others.
  if (const PersonCheck check = CheckPerson(EntryOf(person.Item), today_); !check.Ok()) {
    say_(person.Name + ": not added, " + std::string(check.Message));
    ++plan_.NotAdded;
    return;
  }
  // Only the people of the book and those added are remembered: a file of millions of people
  // keeps the sets as small as the book.
  std::string key = PersonKey(person.Item);
  // Asked before the room is, so a person the book already holds counts as skipped even when it is
  // full.
  if (in_book_.contains(key) || in_file_.contains(key)) {
    say_(PersonName(contact) + (in_book_.contains(key) ? ": skipped, already in the book"
                                                       : ": skipped, already earlier in the file"));
    ++plan_.Skipped;
    return;
  }
  if (plan_.Added.size() >= room_) {
    full_ = true;
    say_(PersonName(contact) + ": not added, the book is full");
    ++plan_.NotAdded;
    return;
  }
  // Remembered only after the last refusal: a person turned away for lack of room is not called a
  // duplicate when met again.
  in_file_.insert(std::move(key));
  // Counts people, not fields: someone with three problems adds one.
  if (!person.Problems.empty()) ++plan_.Cut;
  for (const std::string& line : person.Problems) say_(line);
  plan_.Added.push_back(person.Item);
}

ImportPlan ImportPlanner::Finish() {
  if (full_) say_("the book is full at " + std::to_string(kMaxItems) + " people");
  full_ = false;
  return std::move(plan_);
}

ImportPlan PlanImport(const std::vector<DataItem>& book, const std::vector<Contact>& contacts,
                      const BirthDate& today) {
  std::vector<std::string> lines;
  ImportPlanner planner(book, today, [&lines](const std::string& line) { lines.push_back(line); });
  for (const Contact& contact : contacts) planner.Add(contact);
  ImportPlan plan = planner.Finish();
  // The planner leaves `Lines` empty, so the collected ones are put in at the end.
  plan.Lines = std::move(lines);
  return plan;
}

std::string SummaryLine(const ImportPlan& plan) {
  return CountsLine({{static_cast<long long>(plan.Added.size()), "added"},
                     {plan.Skipped, "skipped"},
                     {plan.Cut, "cut"},
                     {plan.NotAdded, "not added"}});
}

}  // namespace kinfolio::exchange
