#include "store/book_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/data_file_messages.h"
#include "common/windows.h"
#include "interactive/book_session.h"
#include "platform/program_end.h"
#include "platform/record_file.h"
#include "reminder/report_book.h"
#include "screen/keys.h"
#include "screen/window.h"
#include "store/book.h"
#include "store/book_view.h"
#include "store/check.h"
#include "store/store_support.h"
#include "support/fakes.h"
#include "support/faulty_file_calls.h"
#include "support/recording_keyboard.h"
#include "support/screen_dump.h"

namespace kinfolio {
namespace {

using testing::AddPerson;
using testing::AllAttributes;
using testing::FaultyCalls;
using testing::FileBytes;
using testing::HeaderRecord;
using testing::ItemRecord;
using testing::RingText;
using testing::RowText;
using testing::TableBytes;
using testing::TempFolder;
using testing::WriteFileBytes;
namespace fs = std::filesystem;

// A sound book of three items in slots 1, 3 and 4 with slot 2 on the free-slot stack; both rings
// run 1, 3, 4.
std::string GoodBook() {
  return HeaderRecord(1, 1, 3, 1, {2}) + ItemRecord("Adams", "Ann", 1, 1, 1960, {3, 4, 3, 4}) +
         ItemRecord("Gone", "", 9, 9, 1999, {2, 2, 2, 2}) +
         ItemRecord("Brown", "Bob", 1, 2, 1970, {4, 1, 4, 1}) +
         ItemRecord("Cole", "Cy", 1, 3, 1980, {1, 3, 1, 3});
}

class BookFileTest : public testing::FakeSystemTest {
 protected:
  void SetUp() override {
    ResetItemTable();
    DataFile.Close();
    DataFileName = folder.File("KINFOLIO.DAT");
  }
  void TearDown() override {
    platform::SetFileCalls(nullptr);  // a test's calls are gone by now
    DataFile.Close();
    ResetItemTable();
  }

  // The report's start: the message FatalExit wrote, or nothing when the book loaded.
  std::optional<std::string> StartReport() {
    try {
      OpenForReport();
      LoadBookForReport();
      return std::nullopt;
    } catch (const testing::ProgramEnded&) {
      return sys.line.err;
    }
  }

  // The interactive start: the message line of the error box, or nothing when the book loaded.
  std::optional<std::string> StartInteractive() {
    InstallInteractiveShutdown();
    sys.keyboard.Type(" ");
    try {
      LoadBookInteractive();
      return std::nullopt;
    } catch (const testing::ProgramEnded&) {
      return keys.seen.empty() ? std::string() : keys.seen.back();
    }
  }

  // Ends the program the ordinary way, which runs the exit handler.
  void Quit() {
    sys.keyboard.Type(" ");
    EXPECT_PROGRAM_ENDS(platform::EndProgram());
  }

  // The header and every used slot, as a save writes them.
  static std::string BookImage() { return TableBytes(1 + Header().LiveCount + Header().FreeCount); }
  static std::string Shown(std::string_view message) {
    return "Error: " + std::string(message) + ", any key to continue.";
  }
  std::string Named(std::string_view message) const {
    return std::string(message) + DataFileName + "]";
  }
  // The start of a shown message that names the (long) data file; the box cuts the line.
  static bool ShowsStartOf(const std::optional<std::string>& shown, std::string_view message) {
    return shown && shown->rfind("Error: " + std::string(message), 0) == 0;
  }

  TempFolder folder;
  // The message line at every key read: the text of an error box is checked after a key has
  // cleared it.
  testing::RowKeyboard keys{sys};
};

TEST_F(BookFileTest, ReportLoadsAFixtureWrittenByteByByte) {
  testing::RecordBytes header;
  header.Byte(0, 0).Byte(1, 3).Byte(2, 1).Byte(3, 3).Byte(4, 1).Byte(5, 2);
  std::string adams = ItemRecord("AdamsXYZ", "Ann", 5, 7, 1960, {4, 3, 3, 4});
  adams[1] = 5;  // the stale letters XYZ lie beyond the length
  adams[0] = 5;  // an odd kind byte is kept
  std::string cole = ItemRecord("Cole", "Cy", 9, 9, 1980, {3, 1, 1, 3});
  cole[1] = char(250);  // a length beyond the field reads as the whole field
  const std::string book = header.Bytes() + adams + ItemRecord("Gone", "", 0, 0, 0, {2, 2, 2, 2}) +
                           ItemRecord("Brown", "Bob", 1, 2, 1970, {1, 4, 4, 1}) + cole +
                           ItemRecord("Extra", "", 0, 0, 0, {5, 5, 5, 5}) +
                           std::string(179, 'x');  // one more record and a part record
  WriteFileBytes(DataFileName, book);

  ASSERT_EQ(StartReport(), std::nullopt) << sys.line.err;

  EXPECT_EQ(Header().RecordKind, 1);
  EXPECT_EQ(Header().LiveCount, 3);
  EXPECT_EQ(Item(1).RecordKind, 5);
  EXPECT_EQ(Item(1).Lastname.View(), "Adams");
  EXPECT_EQ(Item(4).Lastname.View(), std::string("Cole") + std::string(16, '\0'));
  EXPECT_EQ(Item(2).Lastname.View(), "Gone");  // a free slot is loaded with its stale contents
  EXPECT_EQ(Item(5).Lastname.View(), "");      // the record beyond the used slots is ignored
  EXPECT_EQ(RingText(BookOrder::kByBirthday), "Brown Bob/1.2.1970, Adams Ann/5.7.1960, " +
                                                  std::string("Cole") + std::string(16, '\0') +
                                                  " Cy/9.9.1980");
  EXPECT_EQ(Item(Header().NameHead).Lastname.View(), "Adams");
  EXPECT_EQ(Item(1).NameNext, 3);
  EXPECT_EQ(Item(3).NameNext, 4);

  EXPECT_PROGRAM_ENDS(platform::EndProgram());
  EXPECT_EQ(sys.line.out, "\n");  // the exit handler's line break
  EXPECT_EQ(FileBytes(DataFileName), book);
}

struct ReportFailure {
  const char* what;
  std::optional<std::string> bytes;  // the file's contents; none: no file
  bool folder;                       // a folder of that name
  const char* message;
  bool named;  // the message ends with the file name
};

class ReportFailureTest : public BookFileTest,
                          public ::testing::WithParamInterface<ReportFailure> {};

TEST_P(ReportFailureTest, EndsWithTheMessageAndLeavesTheFile) {
  const ReportFailure& c = GetParam();
  if (c.folder) fs::create_directory(DataFileName);
  if (c.bytes) WriteFileBytes(DataFileName, *c.bytes);

  const std::string expected = c.named ? Named(c.message) : std::string(c.message);
  EXPECT_EQ(StartReport(), expected + "\n");

  if (c.folder) {
    EXPECT_TRUE(fs::is_directory(DataFileName));
    EXPECT_EQ(sys.line.out, "");  // the close fails, so no line break
  } else {
    EXPECT_EQ(FileBytes(DataFileName), c.bytes.value_or(""));  // a missing file is made empty
    EXPECT_EQ(sys.line.out, "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportFailureTest,
    ::testing::Values(
        ReportFailure{"no file", std::nullopt, false, "Kinfolio: [800] - Data file empty. [", true},
        ReportFailure{"179 bytes are no record", std::string(179, '\1'), false,
                      "Kinfolio: [800] - Data file empty. [", true},
        ReportFailure{"a header with no items", HeaderRecord(0, 0, 0, 0), false,
                      "Kinfolio: [800] - Data file empty. [", true},
        ReportFailure{"5 records for 5 used slots",
                      HeaderRecord(1, 1, 3, 2, {4, 5}) + std::string(4 * kRecordSize, '\0'), false,
                      "Kinfolio: [900] - DOS could'nt read record.", false},
        ReportFailure{"a folder of that name", std::nullopt, true,
                      "Kinfolio: [904] - DOS could'nt access data file. [", true}),
    testing::CaseName());

TEST_F(BookFileTest, ReportReadsABookItMayNotWrite) {
  WriteFileBytes(DataFileName, GoodBook());
  FaultyCalls calls;
  calls.fault = FaultyCalls::Fault::kWriteAccess;
  calls.data_path = DataFileName;
  platform::SetFileCalls(&calls);

  EXPECT_EQ(StartReport(), std::nullopt) << sys.line.err;
  EXPECT_EQ(Header().LiveCount, 3);
}

TEST_F(BookFileTest, ReportTakesNoLock) {
  WriteFileBytes(DataFileName, GoodBook());
  platform::RecordFile other;
  ASSERT_TRUE(other.Open(DataFileName, kRecordSize, platform::FileAccess::kReadWrite));
  ASSERT_EQ(other.Lock(), platform::LockStatus::kLocked);
  EXPECT_EQ(StartReport(), std::nullopt) << sys.line.err;
}

// A book opened only if it is there (the export, the dry run) is missing, not inaccessible, and
// no file is made; one that is there opens as ever.
TEST_F(BookFileTest, ABookThatMustBeThereIsMissingAndNoneIsMade) {
  for (const platform::FileAccess access :
       {platform::FileAccess::kReadOnly, platform::FileAccess::kReadWrite}) {
    EXPECT_EQ(OpenBook(access, platform::IfMissing::kFail), BookStatus::kMissing);
    EXPECT_FALSE(DataFile.IsOpen());
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
  }
  EXPECT_EQ(DataFileMessage(BookStatus::kMissing), Named("Kinfolio: [800] - Data file empty. ["));
  WriteFileBytes(DataFileName, GoodBook());
  ASSERT_EQ(OpenBook(platform::FileAccess::kReadOnly, platform::IfMissing::kFail), BookStatus::kOk);
  EXPECT_EQ(ReadBook(BookUse::kReport), BookStatus::kOk);
  EXPECT_EQ(Header().LiveCount, 3);
}

TEST_F(BookFileTest, NewBookIsCreatedEmptyAndErasedAtTheEnd) {
  EXPECT_EQ(StartInteractive(), std::nullopt);
  EXPECT_EQ(Header().LiveCount, 0);
  EXPECT_EQ(Header().RecordKind, 1);
  EXPECT_TRUE(fs::exists(DataFileName));
  EXPECT_EQ(fs::status(DataFileName).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  Quit();
  EXPECT_FALSE(fs::exists(DataFileName));
}

TEST_F(BookFileTest, OneItemAddedIsSavedAsTwoRecords) {
  ASSERT_EQ(StartInteractive(), std::nullopt);
  AddPerson({"Brown", "Ann", 1, 2, 1990});
  TheBook().SetChanged(true);
  Quit();
  const std::string bytes = FileBytes(DataFileName);
  ASSERT_EQ(bytes.size(), 2 * kRecordSize);
  EXPECT_EQ(bytes[3], 1);  // LiveCount
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"KINFOLIO.DAT"});
}

TEST_F(BookFileTest, BookBuiltInMemoryRoundTripsByteForByte) {
  ASSERT_EQ(StartInteractive(), std::nullopt);
  AddPerson({"Cole", "Cy", 0, 0, 0});
  const SlotNo gone = AddPerson({"Adams", "Ann", 5, 7, 1960});
  AddPerson({"Brown", "Bob", 1, 2, 1970});
  AddPerson({"Brown", "Bob", 1, 2, 1940});
  TheBook().Remove(gone, BookOrder::kByName);
  const int records = 1 + Header().LiveCount + Header().FreeCount;
  ASSERT_EQ(records, 5);
  const std::string saved = TableBytes(records);
  Quit();
  ASSERT_EQ(FileBytes(DataFileName), saved);

  ResetItemTable();
  ASSERT_EQ(StartInteractive(), std::nullopt);
  EXPECT_EQ(TableBytes(records), saved);
  EXPECT_EQ(TableBytes(256).substr(saved.size()),
            std::string(256 * kRecordSize - saved.size(), '\0'));
}

TEST_F(BookFileTest, FullBookIsSavedAs256Records) {
  ASSERT_EQ(StartInteractive(), std::nullopt);
  for (int i = 0; i < kMaxItems; ++i)
    AddPerson({"P" + std::to_string(i), "", 1 + i % 28, 1 + i % 12, 1900 + i});
  TheBook().SetChanged(true);
  const std::string saved = TableBytes(256);
  Quit();
  const std::string bytes = FileBytes(DataFileName);
  EXPECT_EQ(bytes.size(), 46080u);
  EXPECT_EQ(bytes, saved);
}

TEST_F(BookFileTest, UnchangedBookIsNotWritten) {
  WriteFileBytes(DataFileName, GoodBook());
  fs::create_hard_link(DataFileName, folder.File("same"));
  ASSERT_EQ(StartInteractive(), std::nullopt);
  Quit();
  EXPECT_TRUE(fs::equivalent(DataFileName, folder.File("same")));  // not replaced
  EXPECT_EQ(FileBytes(DataFileName), GoodBook());
}

// Files that a run opened and left without a change, /F given by mistake included: each stays
// as the run found it, byte for byte, even when its header counts nobody.
struct UnchangedFile {
  const char* what;
  std::string bytes;
  bool loads;  // the interactive mode takes it as a book (else it is refused at the start)
};

class UnchangedFileTest : public BookFileTest,
                          public ::testing::WithParamInterface<UnchangedFile> {};

TEST_P(UnchangedFileTest, IsLeftAsItWas) {
  const UnchangedFile& c = GetParam();
  WriteFileBytes(DataFileName, c.bytes);
  const std::optional<std::string> refused = StartInteractive();
  EXPECT_EQ(!refused.has_value(), c.loads) << refused.value_or("");
  if (c.loads) Quit();
  EXPECT_EQ(FileBytes(DataFileName), c.bytes);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"KINFOLIO.DAT"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnchangedFileTest,
    ::testing::Values(
        UnchangedFile{"zero-filled 4 kB", std::string(4096, '\0'), true},
        UnchangedFile{"valid empty book", HeaderRecord(0, 0, 0, 0), true},
        UnchangedFile{"empty book with trailing bytes", HeaderRecord(0, 0, 0, 0) + "tail", true},
        UnchangedFile{"book with trailing bytes", GoodBook() + std::string(200, 'x'), true},
        UnchangedFile{"150-byte text", std::string(149, 't') + "\n", false},
        // Not a book and never replaced: a header of zeros followed by anything else (a disk
        // image), or more bytes than the header and 255 items.
        UnchangedFile{"zero header then data", std::string(kRecordSize, '\0') + "x", false},
        UnchangedFile{"zero header, data at the end",
                      std::string(256 * kRecordSize - 1, '\0') + "x", false},
        UnchangedFile{"as long as a full book", GoodBook() + std::string(251 * kRecordSize, 'x'),
                      true},
        UnchangedFile{"one byte more than a full book",
                      GoodBook() + std::string(251 * kRecordSize + 1, 'x'), false}),
    testing::CaseName());

// A 2 GB file of holes is larger than any book: refused with 905 at the start, and neither erased
// nor written.
TEST_F(BookFileTest, ASparseFileLargerThanABookIsRefusedAndLeftAsItWas) {
  WriteFileBytes(DataFileName, "");
  constexpr std::uintmax_t kSize = std::uintmax_t{2} << 30;
  fs::resize_file(DataFileName, kSize);
  struct stat before {};
  ASSERT_EQ(stat(DataFileName.c_str(), &before), 0);
  EXPECT_TRUE(ShowsStartOf(StartInteractive(), "Kinfolio: [905] - Data file is damaged. ["));
  struct stat after {};
  ASSERT_EQ(stat(DataFileName.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_size, static_cast<off_t>(kSize));
  EXPECT_EQ(after.st_blocks, before.st_blocks);  // still all holes: nothing was written
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// The run made the book empty: a book whose people were all deleted, or a valid empty book that
// got someone who was deleted again. Its file is erased.
TEST_F(BookFileTest, ABookThatTheRunEmptiedIsErased) {
  WriteFileBytes(DataFileName, HeaderRecord(0, 0, 0, 0));
  ASSERT_EQ(StartInteractive(), std::nullopt);
  TheBook().Remove(AddPerson({"Dent", "Di", 4, 4, 1944}), BookOrder::kByName);
  Quit();
  EXPECT_FALSE(fs::exists(DataFileName));
}

TEST_F(BookFileTest, BookWhoseItemsWereAllDeletedIsErased) {
  WriteFileBytes(DataFileName, GoodBook());
  ASSERT_EQ(StartInteractive(), std::nullopt);
  for (SlotNo current = TheBook().First(BookOrder::kByName); !TheBook().IsEmpty();) {
    current = TheBook().Remove(current, BookOrder::kByName);
  }
  Quit();
  EXPECT_FALSE(fs::exists(DataFileName));
}

// A failed save as the run tells it: the message of the replace's outcome in the error box, the
// run's own status, and the old file whole. The faults themselves are tested with the replace.
struct SaveFailure {
  const char* what;
  FaultyCalls::Fault fault;
  const char* message;
};

class SaveFailureTest : public BookFileTest, public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(SaveFailureTest, ShowsItsMessageAndLeavesTheOldFileWhole) {
  WriteFileBytes(DataFileName, GoodBook());
  ASSERT_EQ(StartInteractive(), std::nullopt);
  AddPerson({"Dent", "Di", 4, 4, 1944});
  TheBook().SetChanged(true);
  FaultyCalls calls;
  calls.fault = GetParam().fault;
  platform::SetFileCalls(&calls);

  Quit();

  ASSERT_FALSE(keys.seen.empty());
  EXPECT_EQ(keys.seen.back(), Shown(GetParam().message));
  // The failed save ends the run from inside the exit handler, with its own status.
  EXPECT_EQ(sys.terminator.status, platform::ExitStatus::kError);
  EXPECT_EQ(FileBytes(DataFileName), GoodBook());
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"KINFOLIO.DAT"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFailureTest,
    ::testing::Values(SaveFailure{"new file cannot be made", FaultyCalls::Fault::kCreateNew,
                                  "Kinfolio: [902] - DOS could'nt seek to record."},
                      SaveFailure{"disk full part-way", FaultyCalls::Fault::kWrite,
                                  "Kinfolio: [901] - DOS could'nt write record."},
                      SaveFailure{"rename fails", FaultyCalls::Fault::kRename,
                                  "Kinfolio: [901] - DOS could'nt write record."}),
    testing::CaseName());

// The book is in place after the rename; only the flush of the folder failed. The run says so
// (not "could'nt write") and ends with status 1.
TEST_F(BookFileTest, ASaveWhoseFolderCannotBeFlushedSaysTheBookIsSavedButNotFlushed) {
  WriteFileBytes(DataFileName, GoodBook());
  ASSERT_EQ(StartInteractive(), std::nullopt);
  AddPerson({"Dent", "Di", 4, 4, 1944});
  TheBook().SetChanged(true);
  const std::string saved = BookImage();
  FaultyCalls calls;
  calls.fault = FaultyCalls::Fault::kFolderFsync;
  platform::SetFileCalls(&calls);

  Quit();

  EXPECT_TRUE(ShowsStartOf(keys.seen.empty() ? std::nullopt : std::optional(keys.seen.back()),
                           "Kinfolio: [909] - Data file saved, but not flushed to disk. ["));
  EXPECT_EQ(DataFileMessage(BookStatus::kNotDurable),
            Named("Kinfolio: [909] - Data file saved, but not flushed to disk. ["));
  EXPECT_EQ(sys.terminator.status, platform::ExitStatus::kError);
  EXPECT_EQ(FileBytes(DataFileName), saved);
}

// Someone moved the book away during the run and put a file of their own under its name: that
// file stays as it was, the book is saved beside it, and the message names where.
TEST_F(BookFileTest, ABookSwappedForAnotherFileIsSavedBesideIt) {
  WriteFileBytes(DataFileName, GoodBook());
  ASSERT_EQ(StartInteractive(), std::nullopt);
  AddPerson({"Dent", "Di", 4, 4, 1944});
  TheBook().SetChanged(true);
  const std::string saved = BookImage();
  FaultyCalls calls;
  calls.before_rename = [&] {
    fs::rename(DataFileName, folder.File("moved.dat"));
    WriteFileBytes(DataFileName, "someone else's file");
  };
  platform::SetFileCalls(&calls);

  Quit();

  const std::vector<std::string> entries = folder.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], "KINFOLIO.DAT");
  EXPECT_EQ(entries[1].rfind("KINFOLIO.DAT.saved-", 0), 0u) << entries[1];
  EXPECT_EQ(entries[2], "moved.dat");
  EXPECT_EQ(BookSavedAs, folder.File(entries[1]));
  EXPECT_EQ(FileBytes(BookSavedAs), saved);
  EXPECT_EQ(FileBytes(DataFileName), "someone else's file");
  EXPECT_EQ(FileBytes(folder.File("moved.dat")), GoodBook());
  EXPECT_EQ(DataFileMessage(BookStatus::kSavedBeside),
            "Kinfolio: [908] - Book saved beside it as [" + entries[1] + "]");
  EXPECT_TRUE(ShowsStartOf(keys.seen.empty() ? std::nullopt : std::optional(keys.seen.back()),
                           "Kinfolio: [908] - Book saved beside it as [" + entries[1]));
  EXPECT_EQ(sys.terminator.status, platform::ExitStatus::kError);
}

TEST_F(BookFileTest, LeftoverNewFilesAreRemovedOnceTheLockIsHeld) {
  WriteFileBytes(DataFileName, GoodBook());
  for (const char* name :
       {".KINFOLIO.DAT.new-4242", ".KINFOLIO.DAT.new-aZ09bY18cX", ".KINFOLIO.DAT.new-42x",
        ".KINFOLIO.DAT.new-aZ09bY18c_", ".OTHER.DAT.new-7"}) {
    WriteFileBytes(folder.File(name), "stale");
  }
  ASSERT_EQ(StartInteractive(), std::nullopt);
  EXPECT_EQ(folder.Entries(),
            (std::vector<std::string>{".KINFOLIO.DAT.new-42x", ".KINFOLIO.DAT.new-aZ09bY18c_",
                                      ".OTHER.DAT.new-7", "KINFOLIO.DAT"}));
}

// A folder that takes no new file (no write permission, for instance) is found at the start,
// with 904, instead of losing the run's work at the end; the probe leaves nothing behind.
TEST_F(BookFileTest, ABookThatCannotBeSavedIsRefusedAtTheStart) {
  WriteFileBytes(DataFileName, GoodBook());
  FaultyCalls calls;
  calls.fault = FaultyCalls::Fault::kCreateNew;
  platform::SetFileCalls(&calls);
  EXPECT_TRUE(
      ShowsStartOf(StartInteractive(), "Kinfolio: [904] - DOS could'nt access data file. ["));
  EXPECT_EQ(FileBytes(DataFileName), GoodBook());
  EXPECT_EQ(calls.new_files.size(), 1u);

  platform::SetFileCalls(nullptr);
  ResetItemTable();
  ASSERT_EQ(StartInteractive(), std::nullopt);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"KINFOLIO.DAT"});
}

TEST_F(BookFileTest, SecondInteractiveRunIsRefusedWhileTheBookIsLocked) {
  WriteFileBytes(DataFileName, "");  // an empty book: erasing it would be the worst outcome
  WriteFileBytes(folder.File(".KINFOLIO.DAT.new-4242"), "the other run's save");
  platform::RecordFile other;
  ASSERT_TRUE(other.Open(DataFileName, kRecordSize, platform::FileAccess::kReadWrite));
  ASSERT_EQ(other.Lock(), platform::LockStatus::kLocked);

  EXPECT_TRUE(
      ShowsStartOf(StartInteractive(), "Kinfolio: [907] - Data file is in use by another run. ["));
  EXPECT_TRUE(fs::exists(DataFileName));
  EXPECT_TRUE(fs::exists(folder.File(".KINFOLIO.DAT.new-4242")));

  other.Close();
  ResetItemTable();
  EXPECT_EQ(StartInteractive(), std::nullopt);
}

struct OpenFailure {
  const char* what;
  enum Setup { kFolder, kDeviceLink, kUnopenable } setup;
};

class OpenFailureTest : public BookFileTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(OpenFailureTest, IsRefusedWith904AndNothingIsTouched) {
  FaultyCalls calls;
  switch (GetParam().setup) {
    case OpenFailure::kFolder:
      fs::create_directory(DataFileName);
      break;
    case OpenFailure::kDeviceLink:
      fs::create_symlink("/dev/zero", DataFileName);
      break;
    case OpenFailure::kUnopenable:
      WriteFileBytes(DataFileName, GoodBook());
      calls.fault = FaultyCalls::Fault::kOpenExisting;
      calls.data_path = DataFileName;
      platform::SetFileCalls(&calls);
      break;
  }
  EXPECT_TRUE(
      ShowsStartOf(StartInteractive(), "Kinfolio: [904] - DOS could'nt access data file. ["));
  switch (GetParam().setup) {
    case OpenFailure::kFolder:
      EXPECT_TRUE(fs::is_directory(DataFileName));
      break;
    case OpenFailure::kDeviceLink:
      EXPECT_TRUE(fs::is_symlink(DataFileName));
      EXPECT_TRUE(fs::is_character_file("/dev/zero"));
      break;
    case OpenFailure::kUnopenable:
      EXPECT_EQ(FileBytes(DataFileName), GoodBook());  // not truncated
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenFailureTest,
                         ::testing::Values(OpenFailure{"folder", OpenFailure::kFolder},
                                           OpenFailure{"device", OpenFailure::kDeviceLink},
                                           OpenFailure{"unopenable", OpenFailure::kUnopenable}),
                         testing::CaseName());

// A load that fails must leave the file as it was, even when the header says the book is empty.
TEST_F(BookFileTest, FailedInteractiveLoadLeavesTheFile) {
  const std::string short_book =
      HeaderRecord(0, 0, 0, 3, {1, 2, 3}) + std::string(kRecordSize, 'a');
  WriteFileBytes(DataFileName, short_book);
  EXPECT_EQ(StartInteractive(), Shown("Kinfolio: [900] - DOS could'nt read record."));
  EXPECT_EQ(FileBytes(DataFileName), short_book);

  const std::string empty_book = HeaderRecord(0, 0, 0, 0);
  WriteFileBytes(DataFileName, empty_book);
  ResetItemTable();
  FaultyCalls calls;
  calls.fault = FaultyCalls::Fault::kSize;
  platform::SetFileCalls(&calls);
  EXPECT_EQ(StartInteractive(), Shown("Kinfolio: [903] - DOS could'nt find file size."));
  EXPECT_EQ(FileBytes(DataFileName), empty_book);
}

// A file too short for a header (a wrong /F, a cut copy) is no empty book: it must not be erased
// or replaced at the end.
TEST_F(BookFileTest, InteractiveModeRefusesAFileShorterThanOneRecord) {
  for (const std::size_t length : {std::size_t{1}, kRecordSize - 1}) {
    const std::string bytes(length, 'x');
    WriteFileBytes(DataFileName, bytes);
    ResetItemTable();
    EXPECT_TRUE(ShowsStartOf(StartInteractive(), "Kinfolio: [905] - Data file is damaged. ["))
        << length;
    EXPECT_EQ(FileBytes(DataFileName), bytes) << length;
  }
}

struct Patch {
  int record;
  int offset;
  int value;
};

struct DamageCase {
  const char* what;
  std::vector<Patch> patches;  // applied to GoodBook()
};

class DamagedBookTest : public BookFileTest, public ::testing::WithParamInterface<DamageCase> {
 protected:
  std::string DamagedBook() const {
    std::string book = GoodBook();
    for (const Patch& p : GetParam().patches) {
      book.at(static_cast<std::size_t>(p.record) * kRecordSize +
              static_cast<std::size_t>(p.offset)) = static_cast<char>(p.value);
    }
    return book;
  }
};

TEST_F(BookFileTest, GoodBookIsSound) {
  WriteFileBytes(DataFileName, GoodBook());
  EXPECT_EQ(StartReport(), std::nullopt) << sys.line.err;
  EXPECT_EQ(RingText(BookOrder::kByName), "Adams Ann, Brown Bob, Cole Cy");
}

TEST_P(DamagedBookTest, ReportRefusesIt) {
  WriteFileBytes(DataFileName, DamagedBook());
  EXPECT_EQ(StartReport(), Named("Kinfolio: [905] - Data file is damaged. [") + "\n");
  EXPECT_EQ(FileBytes(DataFileName), DamagedBook());
}

TEST_P(DamagedBookTest, InteractiveModeRefusesItAndWritesNothing) {
  WriteFileBytes(DataFileName, DamagedBook());
  EXPECT_TRUE(ShowsStartOf(StartInteractive(), "Kinfolio: [905] - Data file is damaged. ["));
  EXPECT_EQ(FileBytes(DataFileName), DamagedBook());
}

// Header bytes: 1 birthday head, 2 name head, 3 live, 4 free, 5.. stack. Item bytes: 121 day,
// 122 month, 176 birthday next, 177 birthday prev, 178 name next, 179 name prev.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBookTest,
    ::testing::Values(DamageCase{"free count above 175", {{0, 4, 176}}},
                      DamageCase{"more than 255 used slots", {{0, 3, 200}, {0, 4, 56}}},
                      DamageCase{"live count beyond the file's ring", {{0, 3, 4}, {0, 4, 0}}},
                      DamageCase{"ring skips an item", {{1, 176, 4}, {4, 177, 1}}},
                      DamageCase{"ring loops short", {{4, 178, 3}, {3, 179, 4}}},
                      DamageCase{"link to slot 0", {{3, 178, 0}}},
                      DamageCase{"link beyond the used slots", {{3, 176, 5}}},
                      DamageCase{"link to a free slot", {{3, 178, 2}, {2, 179, 3}}},
                      DamageCase{"back link does not match", {{4, 179, 1}}},
                      DamageCase{"stack entry of a live slot", {{0, 5, 3}}},
                      DamageCase{"stack entry twice", {{0, 3, 2}, {0, 4, 2}, {0, 6, 2}}},
                      DamageCase{"stack entry 0", {{0, 5, 0}}},
                      DamageCase{"head beyond the used slots", {{0, 1, 9}}},
                      DamageCase{"name head on the free slot", {{0, 2, 2}}},
                      DamageCase{"month 13", {{3, 122, 13}}}),
    testing::CaseName());

}  // namespace
}  // namespace kinfolio
