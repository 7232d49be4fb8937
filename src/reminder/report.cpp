#include "reminder/report.h"

#include <string>

#include "platform/program_end.h"
#include "platform/services.h"
#include "reminder/report_book.h"
#include "screen/keys.h"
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

constexpr std::uint8_t kEnter = 13;

void Write(int foreground, std::string_view text) {
  platform::LineConsole& line = *platform::Sys().line;
  line.SetColours(foreground, kBlack);
  line.Write(text);
}

void WriteNoneFound() {
  Write(kTodayColour, "No birthday's found.\n");
}

SlotNo LastOfRing() {
  return Item(Header().BirthdayHead).BirthdayPrev;
}

int DayNumberOf(SlotNo slot) {
  return DayNumber(Item(slot).GetBirthDate());
}

// Walks the birthday ring from `start` to the first item after day `day`, or to the ring's last
// item when none is.
SlotNo WalkPast(int day, SlotNo start) {
  const SlotNo last = LastOfRing();
  SlotNo current = start;
  MarkTouched(Item(current));
  while (DayNumberOf(current) <= day && current != last) {
    current = Item(current).BirthdayNext;
    MarkTouched(Item(current));
  }
  return current;
}

// Shows the prompt and waits for Enter; the next line is written over the prompt.
void PauseForEnter() {
  platform::LineConsole& line = *platform::Sys().line;
  Write(kPromptColour, "[ Press Enter to continue ]");
  line.SetColours(kLineColour, kBlack);
  for (;;) {
    const platform::KeyByte key = line.ReadPauseKey();
    if (key.status != platform::ReadStatus::kByte) platform::EndProgram();
    if (key.byte == kEnter) break;
  }
  line.Write("\r");
}

std::string PersonText(const DataItem& item) {
  std::string text = "    ";
  text.append(item.Firstname.View()).append(" ").append(item.Lastname.View());
  return text;
}

void WritePersonLine(const DataItem& item, int today, int year) {
  const auto age = static_cast<std::uint16_t>(year - item.YearOfBirth);
  std::string text = PersonText(item);
  if (DayNumber(item.GetBirthDate()) == today) {
    if (age == 0) {
      text.append(", My congratulations mum and dad, all the best for the baby.\n");
    } else {
      text.append(", Happy ").append(std::to_string(age)).append(OrdinalSuffix(age));
      text.append(" birthday.\n");
    }
    Write(kTodayColour, text);
    platform::Sys().line->SetColours(kLineColour, kBlack);
    Beep();
    return;
  }
  const std::uint8_t month = item.MonthOfBirth;
  text.append(", ").append(std::to_string(item.DayOfBirth)).append(OrdinalSuffix(item.DayOfBirth));
  text.append(" of ").append(month < MonthNames.size() ? MonthNames[month] : "");
  text.append(" - ").append(std::to_string(age)).append(" years.\n");
  Write(kLineColour, text);
}

}  // namespace

int DayNumber(const BirthDate& date) {
  if (date.Day + date.Month + date.Year == 0) return 0;
  // A month outside 1..12 (only in a damaged file) counts no days before it.
  const int before = date.Month < CumulativeDays.size() ? CumulativeDays[date.Month] : 0;
  return before + date.Day;
}

bool FindFirstFrom(int today, SlotNo& slot) {
  slot = WalkPast(today - 1, Header().BirthdayHead);
  return DayNumberOf(slot) >= today;
}

bool FindLastUpTo(int last_day, SlotNo start, SlotNo& slot) {
  const SlotNo current = WalkPast(last_day, start);
  if (DayNumberOf(current) <= last_day) {
    slot = LastOfRing();
    return true;
  }
  if (current == start) return false;
  slot = Item(current).BirthdayPrev;
  return true;
}

void ReportRange(SlotNo first, SlotNo last, int today, int year) {
  platform::LineConsole& line = *platform::Sys().line;
  std::uint8_t count = 0;
  line.SetColours(kLineColour, kBlack);
  const SlotNo stop = Item(last).BirthdayNext;
  SlotNo current = first;
  // A sound ring reaches `stop` within one round; the bound only guards the walk.
  for (int step = 0; step < kMaxItems; ++step) {
    const DataItem& item = Item(current);
    if (DayNumber(item.GetBirthDate()) != 0) {
      ++count;
      if (count % kLinesPerPause == 0 && line.CanPause()) PauseForEnter();
      WritePersonLine(item, today, year);
    }
    current = item.BirthdayNext;
    if (current == stop) break;
  }
  std::string summary = std::to_string(count);
  summary.append(count == 1 ? " birthday found.\n" : " birthdays found.\n");
  Write(kSummaryColour, summary);
}

void ReminderReport(std::uint8_t days_ahead) {
  LoadBookForReport();
  const platform::Date date = platform::Sys().clock->Today();
  const int n = days_ahead;

  platform::Sys().line->Write("\n");
  std::string heading = "Scanning from the ";
  heading.append(std::to_string(date.day))
      .append(OrdinalSuffix(static_cast<std::uint16_t>(date.day)));
  heading.append(" of ").append(MonthNames[static_cast<std::size_t>(date.month)]);
  heading.append(" forward ").append(std::to_string(n)).append(" days...\n");
  Write(kHeadingColour, heading);

  const int today = CumulativeDays[static_cast<std::size_t>(date.month)] + date.day;
  SlotNo first = 0;
  SlotNo last = 0;
  if (today + n <= kYearEnd) {
    if (!FindFirstFrom(today, first) || !FindLastUpTo(today + n, first, last)) {
      WriteNoneFound();
      return;
    }
    ReportRange(first, last, today, date.year);
    return;
  }
  const int last_day = today + n - kYearEnd;
  const SlotNo head = Header().BirthdayHead;
  if (FindFirstFrom(today, first)) {
    if (!FindLastUpTo(last_day, head, last)) last = LastOfRing();
    ReportRange(first, last, today, date.year);
  } else if (FindLastUpTo(last_day, head, last)) {
    ReportRange(head, last, today, date.year);
  } else {
    WriteNoneFound();
  }
}

}  // namespace kinfolio
