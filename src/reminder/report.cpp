#include "reminder/report.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/program_end.h"
#include "platform/services.h"
#include "reminder/report_book.h"
#include "screen/beep.h"
#include "screen/keys.h"
#include "store/birth_date.h"
#include "store/book_view.h"
#include "text/text.h"

namespace kinfolio {

namespace {

// Colours of the report, each on black.
constexpr int kHeadingColour = 5;
constexpr int kLineColour = 3;
constexpr int kTodayColour = 14;
constexpr int kPromptColour = 2;
constexpr int kSummaryColour = 6;
constexpr int kBlack = 0;

// Day numbers up to this one lie in the same calendar year as today.
constexpr int kYearEnd = 365;
// A pause is made before every line whose count is a multiple of this.
constexpr int kLinesPerPause = 20;

void Write(int foreground, std::string_view text) {
  platform::LineConsole& line = *platform::Sys().line;
  line.SetColours(foreground, kBlack);
  line.Write(text);
}

void WriteNoneFound() {
  Write(kTodayColour, "No birthday's found.\n");
}

SlotNo LastOfRing() {
  return TheBook().Previous(BookOrder::kByBirthday, TheBook().First(BookOrder::kByBirthday));
}

int DayNumberOf(SlotNo slot, int year) {
  return CelebratedDayNumber(TheBook().Person(slot).GetBirthDate(), year);
}

// Walks the birthday ring from `start` to the first item after day `day` of `year`, or to the
// ring's last item when none is. The ring stays in order whatever the year: 29 February sorts
// after every 28 February, with which it counts in a common year.
SlotNo WalkPast(int day, int year, SlotNo start) {
  const SlotNo last = LastOfRing();
  SlotNo current = start;
  TheBook().Visit(current);
  while (DayNumberOf(current, year) <= day && current != last) {
    current = TheBook().Next(BookOrder::kByBirthday, current);
    TheBook().Visit(current);
  }
  return current;
}

// Shows the prompt and waits for Enter; the next line is written over the prompt. Ctrl-C or an
// end signal ends the report there: it only reads, so nothing is lost.
void PauseForEnter() {
  platform::LineConsole& line = *platform::Sys().line;
  Write(kPromptColour, "[ Press Enter to continue ]");
  line.SetColours(kLineColour, kBlack);
  for (;;) {
    const platform::KeyByte key = line.ReadPauseKey();
    switch (key.status) {
      case platform::ReadStatus::kByte:
        break;
      case platform::ReadStatus::kAbort:
        platform::EndProgram(platform::SignalExitStatus(key.signal));
      case platform::ReadStatus::kGone:
        platform::EndProgram();
    }
    if (key.byte == key::kCtrlC) platform::EndProgram(platform::ExitStatus::kInterrupted);
    if (key.byte == key::kEnter) break;
  }
  line.Write("\r");
}

std::string PersonText(const DataItem& item) {
  std::string text = "    ";
  text.append(item.Firstname.View()).append(" ").append(item.Lastname.View());
  return text;
}

// The age reached on a birthday in `birthday_year`; none when the year of birth is unknown (0)
// or comes after that birthday.
std::optional<std::uint16_t> AgeOn(const DataItem& item, int birthday_year) {
  if (item.YearOfBirth == 0 || item.YearOfBirth > birthday_year) return std::nullopt;
  return static_cast<std::uint16_t>(birthday_year - item.YearOfBirth);
}

void WritePersonLine(const DataItem& item, int today, int year) {
  const int day = CelebratedDayNumber(item.GetBirthDate(), year);
  // A birthday that comes before today in the calendar lies after the year end of the window.
  const int birthday_year = day >= today ? year : year + 1;
  const std::optional<std::uint16_t> age = AgeOn(item, birthday_year);
  std::string text = PersonText(item);
  if (day == today) {
    if (!age) {
      text.append(", Happy birthday.\n");
    } else if (*age == 0) {
      text.append(", My congratulations mum and dad, all the best for the baby.\n");
    } else {
      text.append(", Happy ").append(std::to_string(*age)).append(OrdinalSuffix(*age));
      text.append(" birthday.\n");
    }
    Write(kTodayColour, text);
    platform::Sys().line->SetColours(kLineColour, kBlack);
    Beep();
    return;
  }
  text.append(", ").append(DayOfMonthText(item.GetBirthDate()));
  if (age) text.append(" - ").append(std::to_string(*age)).append(" years");
  text.append(".\n");
  Write(kLineColour, text);
}

// Walks the birthday ring from its head to the first item on or after day `today` of `year`;
// false when the ring's last item comes before it (`slot` is then that last item).
bool FindFirstFrom(int today, int year, SlotNo& slot) {
  slot = WalkPast(today - 1, year, TheBook().First(BookOrder::kByBirthday));
  return DayNumberOf(slot, year) >= today;
}

// Walks on from `start` to the last item on or before day `last_day` of `year`; false when
// `start` itself lies after it.
bool FindLastUpTo(int last_day, int year, SlotNo start, SlotNo& slot) {
  const SlotNo current = WalkPast(last_day, year, start);
  if (DayNumberOf(current, year) <= last_day) {
    slot = LastOfRing();
    return true;
  }
  if (current == start) return false;
  slot = TheBook().Previous(BookOrder::kByBirthday, current);
  return true;
}

// Calls `each` with every dated item from `first` to `last` along the ring.
template <typename Each>
void ForEachDated(SlotNo first, SlotNo last, Each each) {
  const SlotNo stop = TheBook().Next(BookOrder::kByBirthday, last);
  SlotNo current = first;
  // A sound ring reaches `stop` within one round; the bound only guards the walk.
  for (int step = 0; step < kMaxItems; ++step) {
    const DataItem& item = TheBook().Person(current);
    if (!item.GetBirthDate().IsUnknown()) each(item);
    current = TheBook().Next(BookOrder::kByBirthday, current);
    if (current == stop) break;
  }
}

// Writes a line for every dated item from `first` to `last` along the ring, pausing every 20
// lines on a terminal, and then how many were found. `today` and `year` are today's day number
// and year; a birthday before today in the calendar is next year's.
void ReportRange(SlotNo first, SlotNo last, int today, int year) {
  platform::LineConsole& line = *platform::Sys().line;
  std::uint8_t count = 0;
  line.SetColours(kLineColour, kBlack);
  ForEachDated(first, last, [&](const DataItem& item) {
    ++count;
    if (count % kLinesPerPause == 0 && line.CanPause()) PauseForEnter();
    WritePersonLine(item, today, year);
  });
  std::string summary = std::to_string(count);
  summary.append(count == 1 ? " birthday found.\n" : " birthdays found.\n");
  Write(kSummaryColour, summary);
}

// The first and the last item along the ring whose birthdays fall in the `n` days from day
// `today` of `year`, across the year end too; nothing when none does.
std::optional<std::pair<SlotNo, SlotNo>> FindWindow(int today, int n, int year) {
  SlotNo first = 0;
  SlotNo last = 0;
  if (today + n <= kYearEnd) {
    if (!FindFirstFrom(today, year, first) || !FindLastUpTo(today + n, year, first, last)) {
      return std::nullopt;
    }
    return std::pair{first, last};
  }
  // The days after the year end are those of the next year.
  const int last_day = today + n - kYearEnd;
  const SlotNo head = TheBook().First(BookOrder::kByBirthday);
  if (FindFirstFrom(today, year, first)) {
    if (!FindLastUpTo(last_day, year + 1, head, last)) last = LastOfRing();
    return std::pair{first, last};
  }
  if (FindLastUpTo(last_day, year + 1, head, last)) return std::pair{head, last};
  return std::nullopt;
}

bool AnyDated(const std::optional<std::pair<SlotNo, SlotNo>>& window) {
  bool any = false;
  if (window) ForEachDated(window->first, window->second, [&](const DataItem&) { any = true; });
  return any;
}

}  // namespace

void ReminderReport(std::uint8_t days_ahead, bool quiet) {
  EndWithLineBreak(!quiet);
  LoadBookForReport();
  const platform::Date date = platform::Sys().clock->Today();
  const BirthDate day_of_year{static_cast<std::uint8_t>(date.day),
                              static_cast<std::uint8_t>(date.month), 0};
  const int n = days_ahead;
  const int today = DayNumber(day_of_year);
  const int year = date.year;
  const std::optional<std::pair<SlotNo, SlotNo>> window = FindWindow(today, n, year);
  if (quiet && !AnyDated(window)) return;
  EndWithLineBreak(true);

  platform::Sys().line->Write("\n");
  std::string heading = "Scanning from the ";
  heading.append(DayOfMonthText(day_of_year));
  heading.append(" forward ").append(std::to_string(n)).append(" days...\n");
  Write(kHeadingColour, heading);
  if (window) {
    ReportRange(window->first, window->second, today, year);
  } else {
    WriteNoneFound();
  }
}

}  // namespace kinfolio
