// kinfolio_save_loop: saves and loads books through the store's own SaveBook and
// LoadBookInteractive, for the tests of saves that are killed or whose system calls fail.
//
// Usage:
//   kinfolio_save_loop books SMALL BIG   writes the two books the saves alternate between
//   kinfolio_save_loop save FILE [COUNT] saves BIG, SMALL, BIG, ... over FILE, COUNT times
//                                        (0 or missing: until killed)
//   kinfolio_save_loop load FILE         starts as the interactive mode does (lock, removal of
//                                        new files left by killed saves, load and check) and
//                                        prints "live <LiveCount> used <LiveCount+FreeCount>"
//
// SMALL holds 10 people; BIG 230 used slots: 200 people and 30 free slots. They differ in
// every record, so a mix of the two is never either of them.
// Exit code 0 on success. When the store ends the program (a failed save or load), the message
// it showed is printed on standard output and the exit code is 3. 2 for a wrong command line.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "interactive/book_session.h"
#include "platform/program_end.h"
#include "platform/services.h"
#include "store/book.h"
#include "store/book_file.h"
#include "store/book_view.h"
#include "tools/quiet_services.h"

namespace {

using namespace kinfolio;

// The message line as the last key wait saw it: the error box of a failed save or load.
std::string shown_message;

std::string MessageRow() {
  const platform::ScreenBuffer& screen = *platform::Sys().screen;
  std::string row;
  for (int column = 1; column <= platform::kScreenColumns; ++column) {
    row += static_cast<char>(screen.At(column, platform::kScreenRows).ch);
  }
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

// No terminal: every key wait sees it gone, after noting what the message line shows.
class NoKeyboard : public tools::QuietKeyboard {
 public:
  platform::KeyByte ReadByte() override {
    shown_message = MessageRow();
    return QuietKeyboard::ReadByte();
  }
};

// Line output on standard output and error, as it is.
class ErrorLines : public tools::QuietLineConsole {
 public:
  void Write(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }
  void WriteError(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  }
  bool WriteData(std::string_view bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  }
};

class Exit : public platform::Terminator {
 public:
  [[noreturn]] void Finish(platform::ExitStatus) override {
    std::printf("%s\n", shown_message.c_str());
    std::fflush(stdout);
    std::_Exit(3);
  }
};

tools::QuietServices quiet;
NoKeyboard keyboard;
ErrorLines line;
Exit terminator;

void InstallServices() {
  quiet.Install();
  platform::Sys().keyboard = &keyboard;
  platform::Sys().line = &line;
  platform::Sys().terminator = &terminator;
}

// Fills the item table with `people` people, of whom every `drop_every`-th (when not 0) is
// deleted again, up to `drops` of them. `tag` goes into every name, so two books never share
// a record.
void MakeBook(int people, int drop_every, int drops, std::string_view tag) {
  ResetItemTable();
  for (int i = 1; i <= people; ++i) {
    DataItem item;
    item.Lastname = std::string(tag) + "Person" + std::to_string(i * 37 % 251);
    item.Firstname = std::string(tag) + std::to_string(i);
    item.Message = std::string(tag) + " book, entry " + std::to_string(i);
    item.DayOfBirth = static_cast<std::uint8_t>(i % 28 + 1);
    item.MonthOfBirth = static_cast<std::uint8_t>(i % 12 + 1);
    item.YearOfBirth = static_cast<std::uint16_t>(1900 + i);
    TheBook().Add(item);
  }
  for (int i = drop_every, dropped = 0; drop_every > 0 && dropped < drops; i += drop_every) {
    TheBook().Remove(static_cast<SlotNo>(i), BookOrder::kByName);
    ++dropped;
  }
  TheBook().SetChanged(true);
}

// The table as it stands, whole (all 256 records), so that it can be put back at once.
std::string TableImage() {
  return {reinterpret_cast<const char*>(&Items()), sizeof(ItemTable)};
}

void PutTable(const std::string& image) {
  std::memcpy(static_cast<void*>(&Items()), image.data(), sizeof(ItemTable));
  TheBook().SetChanged(true);
}

// A save replaces the file that was opened, as at the end of an interactive run.
void Save(const std::string& file) {
  DataFileName = file;
  if (OpenBook(platform::FileAccess::kReadWrite) != BookStatus::kOk) {
    std::fprintf(stderr, "cannot open %s\n", file.c_str());
    std::_Exit(3);
  }
  SaveBook();
  CloseBook();
}

int Usage() {
  std::fputs("usage: kinfolio_save_loop books SMALL BIG | save FILE [COUNT] | load FILE\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  InstallServices();
  const std::string_view command = argc > 1 ? argv[1] : "";
  MakeBook(10, 0, 0, "S");
  const std::string small = TableImage();
  MakeBook(230, 7, 30, "B");
  const std::string big = TableImage();
  if (command == "books" && argc == 4) {
    PutTable(small);
    Save(argv[2]);
    PutTable(big);
    Save(argv[3]);
    return 0;
  }
  if (command == "save" && (argc == 3 || argc == 4)) {
    const long count = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 0;
    for (long done = 0; count <= 0 || done < count; ++done) {
      PutTable(done % 2 == 0 ? big : small);
      Save(argv[2]);
    }
    return 0;
  }
  if (command == "load" && argc == 3) {
    ResetItemTable();
    DataFileName = argv[2];
    LoadBookInteractive();
    std::printf("live %d used %d\n", Header().LiveCount, Header().LiveCount + Header().FreeCount);
    DataFile.Close();
    return 0;
  }
  return Usage();
}
