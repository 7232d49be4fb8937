/*
 * Checks the birthday calendar twice: first as exact text, then by letting libical parse it and
 * expand each recurrence rule. The second pass shows that another reader arrives at the intended
 * dates, which matching text alone cannot.
 */
#include "exchange/icalendar.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <memory>
#include <string>
#include <vector>

#include "exchange/people.h"
#include "exchange/person_uid.h"

namespace kinfolio::exchange {
namespace {

using testing::PersonItem;

TEST(CalendarWrite, OneYearlyAllDayEventPerDatedPerson) {
  const std::vector<DataItem> people = {
      PersonItem("Lee", "Ann", 12, 4, 1985), PersonItem("Kim", "Bo"),
      PersonItem("Leap", "Lou", 29, 2, 1996), PersonItem("M\x81ller", "J\x94rg", 31, 12, 0)};
  const std::string calendar = WriteCalendar(people, {22, 12, 2026});
  // DTEND is exclusive, so the one-day event of 29 February 1996 ends on 1 March. BYMONTHDAY=-1
  // means the last day of February; a plain yearly rule starting on the 29th would skip common
  // years.
  const std::string lou =
      "BEGIN:VEVENT\r\n"
      "UID:" +
      PersonUuid(people[2]) +
      "\r\n"
      "DTSTAMP:20261222T000000Z\r\n"
      "DTSTART;VALUE=DATE:19960229\r\n"
      "DTEND;VALUE=DATE:19960301\r\n"
      "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1\r\n"
      "SUMMARY:Lou Leap's birthday\r\n"
      "TRANSP:TRANSPARENT\r\n"
      "END:VEVENT\r\n";
  EXPECT_NE(calendar.find(lou), std::string::npos) << calendar;
  // A birthday without a year starts in 2000, and its end date rolls over into 2001.
  EXPECT_NE(calendar.find("DTSTART;VALUE=DATE:20001231\r\nDTEND;VALUE=DATE:20010101\r\n"
                          "RRULE:FREQ=YEARLY\r\nSUMMARY:Jörg Müller's birthday\r\n"),
            std::string::npos);
  EXPECT_EQ(calendar.find("Bo Kim"), std::string::npos);

  // libical reads three events, and their rules bring 29 February to 28 February in a common
  // year.
  std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)> root(
      icalparser_parse_string(calendar.c_str()), icalcomponent_free);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(icalcomponent_count_errors(root.get()), 0);
  std::vector<std::string> next_dates;
  for (icalcomponent* event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT);
       event; event = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT)) {
    const icaltimetype start = icalcomponent_get_dtstart(event);
    EXPECT_TRUE(start.is_date);
    const icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    ASSERT_NE(rule, nullptr);
    icalrecur_iterator* it = icalrecur_iterator_new(icalproperty_get_rrule(rule), start);
    // Steps to the first occurrence in 2027 or later, stopping if the rule runs out. 2027 is a
    // common year, so Lou's event must fall on 28 February.
    icaltimetype when = icalrecur_iterator_next(it);
    while (!icaltime_is_null_time(when) && when.year < 2027) when = icalrecur_iterator_next(it);
    next_dates.push_back(std::string(icalcomponent_get_summary(event)) + " " +
                         icaltime_as_ical_string(when));
    icalrecur_iterator_free(it);
  }
  EXPECT_EQ(next_dates,
            (std::vector<std::string>{"Ann Lee's birthday 20270412", "Lou Leap's birthday 20270228",
                                      "Jörg Müller's birthday 20271231"}));
}

}  // namespace
}  // namespace kinfolio::exchange
