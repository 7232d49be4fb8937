#include "transfer/transfer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/file_calls.h"
#include "platform/record_file.h"
#include "platform/signals.h"
#include "store/book.h"
#include "store/book_file.h"
#include "store/store_support.h"
#include "support/book_fixture.h"
#include "support/fakes.h"

namespace kinfolio::transfer {
namespace {

using testing::AddPerson;
using testing::FileBytes;
using testing::TempFolder;

// The system calls of the book, with SIGTERM raised at one of them: the first size asked for
// (the load of the book, before the save) or the rename of the save. The rename may also fail.
class SignallingCalls : public platform::FileCalls {
 public:
  enum class At { kLoad, kSave };
  explicit SignallingCalls(At at, bool rename_fails = false)
      : at_(at), rename_fails_(rename_fails) {}

  long long SizeOf(int fd) override {
    if (at_ == At::kLoad) std::raise(SIGTERM);
    return FileCalls::SizeOf(fd);
  }
  int RenameAt(int folder, const char* from, const char* to, unsigned flags) override {
    if (at_ == At::kSave) std::raise(SIGTERM);
    if (rename_fails_) {
      errno = EIO;
      return -1;
    }
    return FileCalls::RenameAt(folder, from, to, flags);
  }

 private:
  At at_;
  bool rename_fails_;
};

// Ends the child process of a death test with the program's status.
class ExitingTerminator : public platform::Terminator {
 public:
  [[noreturn]] void Finish(platform::ExitStatus status) override {
    std::_Exit(static_cast<int>(status));
  }
};

// A book of two people on disk, and a CSV file of one more.
class ImportSignalTest : public testing::FakeSystemTest {
 protected:
  void SetUp() override {
    DataFileName = folder_.File("book.dat");
    ResetItemTable();
    AddPerson({"Lee", "Ann", 12, 4, 1985});
    AddPerson({"Kim", "Bo", 1, 2, 1990});
    ASSERT_EQ(OpenBook(platform::FileAccess::kReadWrite), BookStatus::kOk);
    ASSERT_EQ(WriteBook(), BookStatus::kOk);
    CloseBook();
    ResetItemTable();
    before_ = FileBytes(DataFileName);
    std::ofstream(csv_) << "Last name,First name,Birthday\r\nSmith,John,1970-01-01\r\n";
  }

  // Runs the import in this (child) process with SIGTERM raised at `calls`.
  void Import(SignallingCalls& calls) {
    platform::InstallEndSignalHandlers();
    platform::SetFileCalls(&calls);
    static ExitingTerminator terminator;
    platform::Sys().terminator = &terminator;
    RunTransfer({FormatNamed("csv", true), true, csv_, false});
    std::_Exit(100);  // the import returned: the signal was not seen
  }

  TempFolder folder_;
  std::string csv_ = folder_.File("in.csv");
  std::string before_;
};

using ::testing::ExitedWithCode;

TEST_F(ImportSignalTest, BeforeTheSaveEndsWithTheSignalsStatusAndTheBookAsItWas) {
  SignallingCalls calls(SignallingCalls::At::kLoad);
  EXPECT_EXIT(Import(calls), ExitedWithCode(128 + SIGTERM), "");
  EXPECT_EQ(FileBytes(DataFileName), before_);
  EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"book.dat", "in.csv"}));
}

// A book the import made is erased again: nothing is left of the run.
TEST_F(ImportSignalTest, BeforeTheSaveIntoAMissingBookLeavesNoBook) {
  std::filesystem::remove(DataFileName);
  SignallingCalls calls(SignallingCalls::At::kLoad);
  EXPECT_EXIT(Import(calls), ExitedWithCode(128 + SIGTERM), "");
  EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"in.csv"}));
}

// Once the save has begun it completes, and the run ends at once after it with the status of
// the save: 0 with the person added, or 1 with the book as it was.
TEST_F(ImportSignalTest, DuringTheSaveTheSaveCompletesAndTheStatusSaysHowItWent) {
  SignallingCalls saves(SignallingCalls::At::kSave);
  EXPECT_EXIT(Import(saves), ExitedWithCode(0), "");
  ResetItemTable();
  ASSERT_EQ(OpenBook(platform::FileAccess::kReadOnly), BookStatus::kOk);
  ASSERT_EQ(ReadBook(BookUse::kEditing), BookStatus::kOk);
  CloseBook();
  EXPECT_EQ(Header().LiveCount, 3);

  std::ofstream(DataFileName, std::ios::binary | std::ios::trunc) << before_;
  SignallingCalls fails(SignallingCalls::At::kSave, true);
  EXPECT_EXIT(Import(fails), ExitedWithCode(1), "");
  EXPECT_EQ(FileBytes(DataFileName), before_);
}

}  // namespace
}  // namespace kinfolio::transfer
