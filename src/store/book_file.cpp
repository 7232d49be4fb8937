#include "store/book_file.h"

#include <span>
#include <string>
#include <string_view>

#include "frame/fatal.h"
#include "frame/settings.h"
#include "platform/program_end.h"
#include "platform/record_file.h"
#include "platform/services.h"
#include "screen/keys.h"
#include "screen/window.h"
#include "store/book.h"
#include "store/data_file.h"

namespace kinfolio {

namespace {

using FatalEnd = void (*)(std::string_view);

// True once LoadBookInteractive has filled the table from a sound (or new, empty) file under the
// lock: only then may an empty book erase the file.
bool book_loaded = false;

std::string NamedMessage(std::string_view text) {
  return std::string(text) + DataFileName + "]";
}

[[noreturn]] void Fatal(FatalEnd end, std::string_view message) {
  end(message);
  platform::EndProgram();  // a fatal exit does not return; this only keeps the compiler sure
}

constexpr std::string_view kEmpty = "Kinfolio: [800] - Data file empty. [";
constexpr std::string_view kReadFailed = "Kinfolio: [900] - DOS could'nt read record.";
constexpr std::string_view kWriteFailed = "Kinfolio: [901] - DOS could'nt write record.";
constexpr std::string_view kSeekFailed = "Kinfolio: [902] - DOS could'nt seek to record.";
constexpr std::string_view kSizeFailed = "Kinfolio: [903] - DOS could'nt find file size.";
constexpr std::string_view kNoAccess = "Kinfolio: [904] - DOS could'nt access data file. [";
constexpr std::string_view kDamaged = "Kinfolio: [905] - Data file is damaged. [";
constexpr std::string_view kInUse = "Kinfolio: [907] - Data file is in use by another run. [";

int UsedSlots() {
  return Header().LiveCount + Header().FreeCount;
}

// Reads the header; the caller has made sure that the file holds at least one record.
void ReadHeader(FatalEnd end) {
  if (ReadRecords(DataFile, &Items().Header, 1)) Fatal(end, kReadFailed);
  Header().RecordKind = 1;
}

// Reads the used slots after the header and checks the whole book. Counts that do not fit the
// table are refused before anything is read into it.
void ReadSlotsAndCheck(FatalEnd end) {
  if (Header().FreeCount > kMaxFreeSlots || UsedSlots() > kMaxItems) {
    Fatal(end, NamedMessage(kDamaged));
  }
  if (ReadRecords(DataFile, Items().Slots.data(), UsedSlots())) Fatal(end, kReadFailed);
  if (!BookIsSound()) Fatal(end, NamedMessage(kDamaged));
}

}  // namespace

void OpenForReport() {
  platform::InstallExitHandler(ReminderShutdown);
  if (!OpenDataFile(DataFile, DataFileName, kRecordSize, platform::FileAccess::kReadOnly)) {
    FatalExit(NamedMessage(kNoAccess));
  }
}

void LoadBookForReport() {
  const std::optional<std::uint64_t> records = DataFile.RecordCount();
  if (!records) FatalExit(kSizeFailed);
  if (*records == 0) FatalExit(NamedMessage(kEmpty));
  ReadHeader(FatalExit);
  if (Header().LiveCount == 0) FatalExit(NamedMessage(kEmpty));
  ReadSlotsAndCheck(FatalExit);
}

void InstallInteractiveShutdown() {
  platform::InstallExitHandler(InteractiveShutdown);
}

void LoadBookInteractive() {
  book_loaded = false;
  if (!OpenDataFile(DataFile, DataFileName, kRecordSize)) {
    InteractiveFatalExit(NamedMessage(kNoAccess));
  }
  switch (DataFile.Lock()) {
    case platform::LockStatus::kLocked:
      break;
    case platform::LockStatus::kHeldElsewhere:
      InteractiveFatalExit(NamedMessage(kInUse));
    case platform::LockStatus::kFailed:
      InteractiveFatalExit(NamedMessage(kNoAccess));
  }
  platform::RemoveReplacementLeftovers(DataFileName);

  const std::optional<std::uint64_t> records = DataFile.RecordCount();
  if (!records) InteractiveFatalExit(kSizeFailed);
  if (*records == 0 && DataFile.ByteCount().value_or(0) != 0) {
    // Too short for a header, so not an empty book: erasing or replacing it at the end would
    // lose whatever it holds.
    InteractiveFatalExit(NamedMessage(kDamaged));
  }
  if (*records == 0) {
    BookHeader& header = Header();
    header.RecordKind = 1;
    header.BirthdayHead = 0;
    header.NameHead = 0;
    header.LiveCount = 0;
    header.FreeCount = 0;
  } else {
    ReadHeader(InteractiveFatalExit);
    ReadSlotsAndCheck(InteractiveFatalExit);
  }
  book_loaded = true;
}

// The data file is replaced, never written over: the book goes to a new file beside it, which is
// flushed and renamed over the old one. Making that new file takes the place of the seek to record
// 0, so failing to create it is 902; failing to write, flush, close or rename it is 901. Either
// way the old file is left whole.
void SaveBook() {
  const std::span<const std::byte> book(reinterpret_cast<const std::byte*>(&Items()),
                                        static_cast<std::size_t>(1 + UsedSlots()) * kRecordSize);
  switch (platform::ReplaceFile(DataFileName, book)) {
    case platform::ReplaceStatus::kDone:
      return;
    case platform::ReplaceStatus::kCreateFailed:
      InteractiveFatalExit(kSeekFailed);
    case platform::ReplaceStatus::kWriteFailed:
      InteractiveFatalExit(kWriteFailed);
  }
}

void InteractiveShutdown() {
  if (ModifiedFlag && Header().LiveCount > 0) SaveBook();
  if (DataFile.Close() && book_loaded && Header().LiveCount == 0) {
    platform::EraseFile(DataFileName);  // a failure to erase is ignored
  }
  book_loaded = false;
  SelectWindow(StatusWindow);
  CloseWindow(StatusWindow);
  UseStartupColours();
  SetCursor(0);
}

void ReminderShutdown() {
  const bool closed = DataFile.Close();
  platform::Sys().line->ResetColours();
  if (closed) platform::Sys().line->Write("\n");
}

}  // namespace kinfolio
