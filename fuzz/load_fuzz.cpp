// Fuzz target: any bytes as the data file, read by both loaders through the real file layer.
// Each either refuses the file (the program ends with its message) or gives a book that passes
// the check and whose rings walk the live items once; the report then scans that book, and the
// interactive exit handler leaves a refused or unchanged file exactly as it was, an empty book
// included. No input may crash, leak, read past a record or hang.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/windows.h"
#include "fuzz_platform.h"
#include "interactive/book_session.h"
#include "platform/program_end.h"
#include "reminder/report.h"
#include "reminder/report_book.h"
#include "screen/window.h"
#include "store/book.h"
#include "store/book_file.h"
#include "store/book_view.h"

namespace {

using namespace kinfolio;
using fuzz::Finding;

const fuzz::FuzzFolder& Folder() {
  static const fuzz::FuzzFolder folder;
  return folder;
}

// The birthday report: load, check, then scan the coming days over the loaded book.
void RunReport(std::span<const std::uint8_t> bytes) {
  fuzz::FuzzSystem system({});
  // The date and the window vary with the input, so the scan meets every kind of wrap.
  system.Fakes().clock.today = {2026, 1 + static_cast<int>(bytes.size() % 12),
                                1 + static_cast<int>(bytes.size() / 12 % 31), 1};
  const auto days = static_cast<std::uint8_t>(1 + bytes.size() % 255);
  ResetItemTable();
  try {
    OpenForReport();
    LoadBookForReport();
    fuzz::ExpectUsableBook("report load");
    ReminderReport(days);
    platform::EndProgram();
  } catch (const kinfolio::testing::ProgramEnded&) {
  }
  if (DataFile.IsOpen()) Finding("the report left the data file open");
}

// The interactive start and its exit handler, with no change made in between.
void RunInteractiveStart(const std::string& file, std::span<const std::uint8_t> bytes) {
  fuzz::FuzzSystem system({});
  ResetItemTable();
  DefineWindow(StatusWindow, "", 1, 1, 80, 25, 7, 0, 0, false);
  bool loaded = false;
  try {
    InstallInteractiveShutdown();
    LoadBookInteractive();
    loaded = true;
    TheBook().SetChanged(false);
    fuzz::ExpectUsableBook("interactive load");
    platform::EndProgram();
  } catch (const kinfolio::testing::ProgramEnded&) {
  }
  if (DataFile.IsOpen()) Finding("the interactive run left the data file open");
  // The file was there before the run, so with no change it stays exactly as it was, also
  // when it holds nobody.
  std::string after;
  if (!fuzz::ReadBytes(file, after))
    Finding("the data file is gone after a run that changed nothing");
  if (after.size() != bytes.size() ||
      !std::equal(after.begin(), after.end(), reinterpret_cast<const char*>(bytes.data()))) {
    Finding(loaded ? "an unchanged book was written" : "a refused data file was changed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Two full books and a little more: beyond that only the first 256 records ever count.
  if (size > 2 * 256 * kRecordSize) return -1;
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string file = Folder().File("KINFOLIO.DAT");
  DataFileName = file;

  fuzz::WriteBytes(file, bytes);
  RunReport(bytes);
  fuzz::WriteBytes(file, bytes);
  RunInteractiveStart(file, bytes);
  return 0;
}
