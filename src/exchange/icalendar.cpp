/*
 * Turns the items into the lines of one calendar, joined in a single string by AppendFolded.
 * WriteCalendar makes the stamp and the UIDs once for the whole list, then has WriteEvent add one
 * block for each item with a birth date. The text of the dates comes from BirthdayText in its
 * basic form, such as 19800517.
 */
#include "exchange/icalendar.h"

#include <cstddef>

#include "exchange/content_line.h"
#include "exchange/person.h"
#include "exchange/person_uid.h"
#include "store/birth_date.h"

namespace kinfolio::exchange {

namespace {

// The year of the first event of a birthday whose year is not known: a leap year, so that
// 29 February is a date in it.
constexpr std::uint16_t kYearlessStart = 2000;

void WriteEvent(std::string& out, const DataItem& item, const std::string& uuid,
                const std::string& stamp) {
  BirthDate first = item.GetBirthDate();
  if (first.Year == 0) first.Year = kYearlessStart;
  AppendFolded(out, "BEGIN:VEVENT");
  AppendFolded(out, "UID:" + uuid);
  AppendFolded(out, "DTSTAMP:" + stamp);
  AppendFolded(out, "DTSTART;VALUE=DATE:" + BirthdayText(first, DateForm::kBasic));
  // The end date of an all-day event is exclusive, so a one-day event ends on the day after it
  // starts.
  AppendFolded(out, "DTEND;VALUE=DATE:" + BirthdayText(NextDay(first), DateForm::kBasic));
  if (first.Month == 2 && first.Day == 29) {
    AppendFolded(out, "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1");
  } else {
    AppendFolded(out, "RRULE:FREQ=YEARLY");
  }
  AppendFolded(out, "SUMMARY:" + EscapeText(FullName(item) + "'s birthday"));
  AppendFolded(out, "TRANSP:TRANSPARENT");
  AppendFolded(out, "END:VEVENT");
}

}  // namespace

std::string WriteCalendar(const std::vector<DataItem>& items, const BirthDate& today) {
  // Midnight UTC of the given day; no clock is read.
  const std::string stamp = BirthdayText(today, DateForm::kBasic) + "T000000Z";
  std::string out;
  out.reserve(200 + items.size() * 300);
  AppendFolded(out, "BEGIN:VCALENDAR");
  AppendFolded(out, "VERSION:2.0");
  AppendFolded(out, "PRODID:-//Kinfolio//Kinfolio 1.0//EN");
  AppendFolded(out, "CALSCALE:GREGORIAN");
  const std::vector<std::string> uuids = PersonUuids(items);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The UIDs were made for all items, so index i still matches after items without a date are
    // passed over.
    if (!items[i].GetBirthDate().IsUnknown()) WriteEvent(out, items[i], uuids[i], stamp);
  }
  AppendFolded(out, "END:VCALENDAR");
  return out;
}

}  // namespace kinfolio::exchange
