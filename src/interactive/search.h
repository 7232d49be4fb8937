#pragma once
// SEARCH: by the leading characters of a last or first name, or by a birth date pattern with
// "*" for any part.

#include <cstdint>
#include <string_view>

#include "screen/menu.h"
#include "screen/message.h"
#include "store/book.h"
#include "store/rings.h"

namespace kinfolio {

inline constexpr BarMenu kSearchMenu{4,
                                     {{{11, "LASTNAME", "LASTNAME - Find a record by surname."},
                                       {29, "FIRSTNAME", "FIRSTNAME - Find a record by firstname."},
                                       {47, "BIRTHDAY", "BIRTHDAY - Find a record by birthday."},
                                       {66, "EXIT", "EXIT - Exit to the find menu."}}}};

inline constexpr KeyHelpPanel kNameSearchHelp{
    15,
    2,
    {"   Please enter the key for the next leading character match search, use:", "   ", "   ",
     "   ",
     "               \x02"
     "F2\x05 - Start search       \x02"
     "ESC\x05 - Abort search"}};

inline constexpr KeyHelpPanel kBirthdaySearchHelp{
    15,
    2,
    {"Type in item for search. Meta-substitution allowed, i.e., */31/67, 11/*/*, use:", "   ",
     "   ", "   ",
     "               \x02"
     "F2\x05 - Start search       \x02"
     "ESC\x05 - Abort search"}};

// A birth date to look for; a part that was "*" matches any value and holds 0.
struct DatePattern {
  std::uint8_t Day = 0;
  std::uint8_t Month = 0;
  std::uint16_t Year = 0;
  bool AnyDay = false;
  bool AnyMonth = false;
  bool AnyYear = false;
};

// The search menu. On success `current` is the item found; a name search sets name order
// whether or not it found one, a successful birthday search sets birthday order.
void SearchItem(SlotNo& current, BookOrder& order);
// Reads the three date texts, day first; shows [002] or [009] and returns false when they do
// not make a pattern.
bool ParseDatePattern(std::string_view day_text, std::string_view month_text,
                      std::string_view year_text, DatePattern& pattern);

}  // namespace kinfolio
