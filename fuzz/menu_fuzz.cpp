// Fuzz target: the whole interactive mode on the in-memory screen, over a small book in a real
// data file, driven by a fuzzed key script (each input byte is one key byte; when the script is
// over the terminal is gone, which ends the run as a user abort). After every run the book in
// memory passes the check and both rings walk it, and the data file holds exactly that book
// when it was changed, the old one when it was not, and nothing when the book is empty.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_platform.h"
#include "interactive/book_session.h"
#include "interactive/interactive.h"
#include "listing/list_command.h"
#include "platform/program_end.h"
#include "store/book.h"
#include "store/book_file.h"
#include "store/book_view.h"

namespace {

using namespace kinfolio;
using fuzz::Finding;

struct Person {
  std::string_view last;
  std::string_view first;
  int day;
  int month;
  int year;
};

constexpr std::array<Person, 6> kPeople = {{{"Lee", "Ann", 5, 3, 1996},
                                            {"Smith", "John", 7, 3, 1986},
                                            {"Gone", "Kim", 1, 1, 1970},
                                            {"Abel", "Cy", 0, 0, 0},
                                            {"Lee", "Bo", 31, 12, 2001},
                                            {"Zed", "", 29, 2, 2000}}};

// The used records of the book in memory, as the data file holds them.
std::string_view MemoryBook() {
  const std::size_t records = 1 + Header().LiveCount + Header().FreeCount;
  return {reinterpret_cast<const char*>(&Items()), records * kRecordSize};
}

// The starting book: five people and one free slot, as the data file holds it.
const std::string& StartingBook() {
  static const std::string bytes = [] {
    ResetItemTable();
    SlotNo gone = 0;
    for (const Person& person : kPeople) {
      DataItem item;
      item.Lastname = person.last;
      item.Firstname = person.first;
      item.DayOfBirth = static_cast<std::uint8_t>(person.day);
      item.MonthOfBirth = static_cast<std::uint8_t>(person.month);
      item.YearOfBirth = static_cast<std::uint16_t>(person.year);
      const SlotNo slot = TheBook().Add(item);
      if (person.last == "Gone") gone = slot;
    }
    TheBook().Remove(gone, BookOrder::kByName);
    return std::string(MemoryBook());
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return -1;
  static const fuzz::FuzzFolder folder;
  const std::string file = folder.File("KINFOLIO.DAT");
  const std::string& start = StartingBook();
  fuzz::WriteBytes(file,
                   std::span(reinterpret_cast<const std::uint8_t*>(start.data()), start.size()));

  {
    fuzz::FuzzSystem system(std::span(data, size));
    ResetItemTable();
    DataFileName = file;
    try {
      RunInteractiveMode(RunListCommand);
      platform::EndProgram();
    } catch (const kinfolio::testing::ProgramEnded&) {
    }
    if (DataFile.IsOpen()) Finding("the run left the data file open");
  }

  fuzz::ExpectUsableBook("after the run");
  std::string after;
  const bool exists = fuzz::ReadBytes(file, after);
  if (Header().LiveCount == 0) {
    if (exists) Finding("an empty book left its data file behind");
  } else if (!exists) {
    Finding("the data file is gone");
  } else if (TheBook().Changed() ? after != MemoryBook() : after != start) {
    Finding(TheBook().Changed() ? "the saved file is not the book in memory"
                                : "an unchanged book was written");
  }
  return 0;
}
