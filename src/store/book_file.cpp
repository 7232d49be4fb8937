#include "store/book_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "store/book.h"
#include "store/check.h"

namespace kinfolio {

namespace {

// True once ReadBook(kEditing) has filled the table from a sound (or new, empty) file under the
// lock: only then may an empty book erase the file.
bool book_loaded = false;

// The largest file a book can be: the header and 255 items.
constexpr std::uint64_t kMaxBookBytes = sizeof(ItemTable);

int UsedSlots() {
  return Header().LiveCount + Header().FreeCount;
}

// Reads `count` (0..255) records into `destination`; false on failure (end of file included).
bool ReadRecords(void* destination, int count) {
  if (count < 0 || count > kMaxItems) return false;
  const std::span<std::byte> records(static_cast<std::byte*>(destination),
                                     static_cast<std::size_t>(count) * kRecordSize);
  return DataFile.Read(records);
}

// Reads the header; the caller has made sure that the file holds at least one record.
BookStatus ReadHeader() {
  if (!ReadRecords(&Items().Header, 1)) return BookStatus::kReadFailed;
  Header().RecordKind = kHeaderRecord;
  return BookStatus::kOk;
}

// Reads the used slots after the header and checks the whole book. Counts that do not fit the
// table are refused before anything is read into it.
BookStatus ReadSlotsAndCheck() {
  if (Header().FreeCount > kMaxFreeSlots || UsedSlots() > kMaxItems) return BookStatus::kDamaged;
  if (!ReadRecords(Items().Slots.data(), UsedSlots())) return BookStatus::kReadFailed;
  if (!BookIsSound()) return BookStatus::kDamaged;
  return BookStatus::kOk;
}

BookStatus ReadForReport(std::uint64_t records) {
  if (records == 0) return BookStatus::kEmpty;
  if (const BookStatus status = ReadHeader(); status != BookStatus::kOk) return status;
  if (Header().LiveCount == 0) return BookStatus::kEmpty;
  return ReadSlotsAndCheck();
}

bool IsZero(std::span<const std::byte> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

// A header of zeros says "nobody, no free slot", after which nothing can follow: a file that
// goes on with anything but zeros (a disk image, say) is not a book. Reads the rest of the file,
// which is smaller than a book.
bool ZeroHeaderHidesData(std::uint64_t bytes) {
  if (!IsZero({reinterpret_cast<const std::byte*>(&Items().Header), kRecordSize})) return false;
  std::array<std::byte, kMaxBookBytes - kRecordSize> rest{};
  const std::span<std::byte> tail(rest.data(), static_cast<std::size_t>(bytes) - kRecordSize);
  return !DataFile.Read(tail) || !IsZero(tail);
}

BookStatus ReadForEditing(std::uint64_t records) {
  const std::uint64_t bytes = DataFile.ByteCount().value_or(0);
  // Too short for a header, or longer than any book: not a book, so erasing or replacing it at
  // the end would lose whatever it holds.
  if ((records == 0 && bytes != 0) || bytes > kMaxBookBytes) return BookStatus::kDamaged;
  if (records == 0) {
    BookHeader& header = Header();
    header.RecordKind = kHeaderRecord;
    header.BirthdayHead = 0;
    header.NameHead = 0;
    header.LiveCount = 0;
    header.FreeCount = 0;
    return BookStatus::kOk;
  }
  if (!ReadRecords(&Items().Header, 1)) return BookStatus::kReadFailed;
  if (ZeroHeaderHidesData(bytes)) return BookStatus::kDamaged;
  Header().RecordKind = kHeaderRecord;
  return ReadSlotsAndCheck();
}

}  // namespace

BookStatus OpenBook(platform::FileAccess access, platform::IfMissing if_missing) {
  book_loaded = false;
  if (DataFile.Open(DataFileName, kRecordSize, access, if_missing)) return BookStatus::kOk;
  return DataFile.Missing() ? BookStatus::kMissing : BookStatus::kNoAccess;
}

BookStatus LockBook(int wait_milliseconds) {
  switch (DataFile.Lock(wait_milliseconds)) {
    case platform::LockStatus::kLocked:
      break;
    case platform::LockStatus::kHeldElsewhere:
      return BookStatus::kInUse;
    case platform::LockStatus::kFailed:
      return BookStatus::kNoAccess;
  }
  platform::RemoveReplacementLeftovers(DataFile);
  return BookStatus::kOk;
}

BookStatus ReadBook(BookUse use) {
  book_loaded = false;
  const std::optional<std::uint64_t> records = DataFile.RecordCount();
  if (!records) return BookStatus::kSizeUnknown;
  if (use == BookUse::kReport) return ReadForReport(*records);
  const BookStatus status = ReadForEditing(*records);
  book_loaded = status == BookStatus::kOk;
  return status;
}

// The data file is replaced, never written over: the book goes to a new file beside it, which is
// flushed and renamed over the old one. Making that new file takes the place of the seek to record
// 0 of a write in place, hence kCreateFailed (902) for it and kWriteFailed (901) for the rest.
BookStatus WriteBook() {
  const std::span<const std::byte> book(reinterpret_cast<const std::byte*>(&Items()),
                                        static_cast<std::size_t>(1 + UsedSlots()) * kRecordSize);
  BookSavedAs.clear();
  const platform::ReplaceResult result = platform::ReplaceFile(DataFile, book);
  switch (result.status) {
    case platform::ReplaceStatus::kDone:
      return BookStatus::kOk;
    case platform::ReplaceStatus::kSavedBeside:
      BookSavedAs = result.saved_as;
      return BookStatus::kSavedBeside;
    case platform::ReplaceStatus::kNotDurable:
      return BookStatus::kNotDurable;
    case platform::ReplaceStatus::kCreateFailed:
      return BookStatus::kCreateFailed;
    case platform::ReplaceStatus::kWriteFailed:
      return BookStatus::kWriteFailed;
  }
  return BookStatus::kWriteFailed;
}

BookStatus CheckBookCanBeSaved() {
  return platform::CanReplace(DataFile) ? BookStatus::kOk : BookStatus::kNoAccess;
}

bool CloseBook() {
  return DataFile.Close();
}

void CloseAndEraseIfEmptied() {
  const bool erase = book_loaded && Header().LiveCount == 0 && (ModifiedFlag || DataFile.Created());
  if (erase) {
    platform::CloseAndErase(DataFile);  // a failure to erase is ignored
  } else {
    DataFile.Close();
  }
  book_loaded = false;
}

}  // namespace kinfolio
