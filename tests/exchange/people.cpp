/*
 * Builds the people that the exchange tests compare before and after a trip through a file.
 * FullPeople draws its texts from one fixed alphabet at a position that runs on from field to
 * field and person to person, so each run gives the same book. PersonBytes then reduces an item to
 * what has to survive the trip.
 */
#include "exchange/people.h"

#include <cstring>

namespace kinfolio::testing {

namespace {

// Characters a text field may hold: printable ASCII and code page 437 letters and signs.
std::string TextAlphabet() {
  std::string alphabet;
  for (int c = 32; c < 127; ++c) alphabet += static_cast<char>(c);
  for (int c = 128; c < 176; ++c) alphabet += static_cast<char>(c);
  // Control characters, 127, 176 to 223 and 255 stay out, which leaves 95 + 48 + 31 = 174
  // characters.
  for (int c = 224; c < 255; ++c) alphabet += static_cast<char>(c);
  return alphabet;
}

template <std::size_t N>
void Fill(PascalText<N>& field, const std::string& alphabet, std::size_t& at) {
  std::string text;
  // 7 and 174 share no factor, so the walk meets each character once before it repeats.
  for (std::size_t i = 0; i < N; ++i) text += alphabet[(at += 7) % alphabet.size()];
  field = text;
}

}  // namespace

std::vector<DataItem> FullPeople() {
  const std::string alphabet = TextAlphabet();
  std::size_t at = 0;
  std::vector<DataItem> people;
  for (int i = 0; i < kMaxItems; ++i) {
    DataItem item;
    Fill(item.Lastname, alphabet, at);
    // This has to follow Fill, which writes the whole text: i = 27 gives "Bb", i = 254 gives "Ju".
    item.Lastname.Chars[0] = static_cast<char>('A' + i / 26);  // names differ from one another
    item.Lastname.Chars[1] = static_cast<char>('a' + i % 26);
    Fill(item.Firstname, alphabet, at);
    Fill(item.Street, alphabet, at);
    Fill(item.Suburb, alphabet, at);
    Fill(item.HomePhone, alphabet, at);
    Fill(item.WorkPhone, alphabet, at);
    Fill(item.Message, alphabet, at);
    // For i = 1 the sum is 3923 + 999999 - 3923, the largest postcode.
    item.Postcode = i % 10 == 0 ? 0 : (i * 3923) % 1000000 + (i == 1 ? 999999 - 3923 : 0);
    switch (i % 6) {
      case 0:  // unknown
        break;
      case 1:  // 29 February of a leap year
        item.DayOfBirth = 29, item.MonthOfBirth = 2, item.YearOfBirth = 1900 + 4 * (i % 25);
        break;
      case 2:  // year not known, 29 February among them
        item.DayOfBirth = i % 12 == 2 ? 29 : 1 + i % 28, item.MonthOfBirth = 2 + i % 11;
        if (i % 12 == 2) item.MonthOfBirth = 2;
        break;
      default:
        // Days end at 28, so they exist in whichever month comes up.
        item.DayOfBirth = 1 + i % 28, item.MonthOfBirth = 1 + i % 12,
        item.YearOfBirth = 1 + (i * 37) % 9999;
    }
    people.push_back(item);
  }
  return people;
}

std::string PersonBytes(const DataItem& item) {
  DataItem copy = item;
  copy.RecordKind = 0;
  copy.BirthdayNext = copy.BirthdayPrev = copy.NameNext = copy.NamePrev = 0;
  std::string bytes(sizeof copy, '\0');
  std::memcpy(bytes.data(), &copy, sizeof copy);
  return bytes;
}

exchange::Contact MakeContact(
    std::initializer_list<std::pair<PersonField, std::string_view>> texts) {
  exchange::Contact contact;
  for (const auto& [field, text] : texts) contact[field] = text;
  return contact;
}

}  // namespace kinfolio::testing
