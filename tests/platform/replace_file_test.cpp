#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_calls.h"
#include "platform/record_file.h"
#include "store/store_support.h"
#include "support/fakes.h"
#include "support/faulty_file_calls.h"

namespace kinfolio::platform {
namespace {

using testing::FaultyCalls;
using testing::FileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;
namespace fs = std::filesystem;

constexpr std::size_t kRecord = 180;
const std::string kOld(2 * kRecord, 'o');
const std::string kNew(3 * kRecord, 'n');

std::span<const std::byte> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override { book = folder.File("KINFOLIO.DAT"); }
  void TearDown() override {
    SetFileCalls(nullptr);
    file.Close();
  }

  // Opens `name` as the data file would be, with its lock.
  void OpenBook(const std::string& name) {
    ASSERT_TRUE(file.Open(name, kRecord, FileAccess::kReadWrite));
    ASSERT_EQ(file.Lock(), LockStatus::kLocked);
  }
  ReplaceResult Save() { return ReplaceFile(file, Bytes(kNew)); }

  TempFolder folder;
  std::string book;
  RecordFile file;
};

TEST_F(ReplaceFileTest, ReplacesTheContentsAndLeavesNoOtherFile) {
  WriteFileBytes(book, kOld);
  OpenBook(book);
  EXPECT_EQ(Save().status, ReplaceStatus::kDone);
  EXPECT_EQ(FileBytes(book), kNew);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"KINFOLIO.DAT"});
}

TEST_F(ReplaceFileTest, CopesWithShortAndInterruptedWrites) {
  WriteFileBytes(book, kOld);
  OpenBook(book);
  FaultyCalls calls;
  calls.chunk = 7;
  calls.interrupt = true;
  SetFileCalls(&calls);
  EXPECT_EQ(Save().status, ReplaceStatus::kDone);
  EXPECT_EQ(FileBytes(book), kNew);
}

TEST_F(ReplaceFileTest, GoesThroughASymbolicLinkAndKeepsTheMode) {
  fs::create_directory(folder.Path() / "real");
  const std::string target = folder.File("real/book.dat");
  WriteFileBytes(target, kOld);
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real/book.dat", book);
  OpenBook(book);

  EXPECT_EQ(Save().status, ReplaceStatus::kDone);
  EXPECT_TRUE(fs::is_symlink(book));
  EXPECT_EQ(FileBytes(target), kNew);
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"KINFOLIO.DAT", "real"}));
}

struct Failure {
  const char* what;
  FaultyCalls::Fault fault;
  ReplaceStatus status;
};

class ReplaceFailureTest : public ReplaceFileTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(ReplaceFailureTest, LeavesTheOldFileWholeAndNoNewFile) {
  WriteFileBytes(book, kOld);
  OpenBook(book);
  FaultyCalls calls;
  calls.fault = GetParam().fault;
  SetFileCalls(&calls);
  EXPECT_EQ(Save().status, GetParam().status);
  EXPECT_EQ(FileBytes(book), kOld);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"KINFOLIO.DAT"});
  if (GetParam().fault == FaultyCalls::Fault::kFsync) {
    EXPECT_EQ(calls.fsyncs, 1);  // a failed flush is not retried
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceFailureTest,
    ::testing::Values(
        Failure{"new file cannot be made", FaultyCalls::Fault::kCreateNew,
                ReplaceStatus::kCreateFailed},
        Failure{"disk full part-way", FaultyCalls::Fault::kWrite, ReplaceStatus::kWriteFailed},
        Failure{"flush fails", FaultyCalls::Fault::kFsync, ReplaceStatus::kWriteFailed},
        Failure{"close fails", FaultyCalls::Fault::kClose, ReplaceStatus::kWriteFailed},
        Failure{"rename fails", FaultyCalls::Fault::kRename, ReplaceStatus::kWriteFailed}),
    testing::CaseName());

// After the rename the book is in place; only its durability is in doubt, and the status says so.
TEST_F(ReplaceFileTest, AFolderThatCannotBeFlushedLeavesTheNewContentsInPlace) {
  WriteFileBytes(book, kOld);
  OpenBook(book);
  FaultyCalls calls;
  calls.fault = FaultyCalls::Fault::kFolderFsync;
  SetFileCalls(&calls);
  EXPECT_EQ(Save().status, ReplaceStatus::kNotDurable);
  EXPECT_EQ(FileBytes(book), kNew);
  EXPECT_EQ(calls.fsyncs, 2);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"KINFOLIO.DAT"});
}

// The new file's name has a random part, so a file planted under the name of older runs (dot,
// book, ".new-", process number) or under any name is passed over, never removed or written.
TEST_F(ReplaceFileTest, NeverUsesANameThatIsThereAlready) {
  WriteFileBytes(book, kOld);
  OpenBook(book);
  const std::string planted = folder.File(".KINFOLIO.DAT.new-" + std::to_string(getpid()));
  WriteFileBytes(planted, "someone else's");
  FaultyCalls calls;
  calls.fault = FaultyCalls::Fault::kNameTaken;
  calls.taken = 5;
  SetFileCalls(&calls);
  EXPECT_EQ(Save().status, ReplaceStatus::kDone);
  EXPECT_EQ(FileBytes(book), kNew);
  EXPECT_EQ(FileBytes(planted), "someone else's");
  ASSERT_EQ(calls.new_files.size(), 6u);
  const std::string prefix = ".KINFOLIO.DAT.new-";
  for (std::size_t i = 0; i < calls.new_files.size(); ++i) {
    const std::string& name = calls.new_files[i];
    EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    EXPECT_EQ(name.size(), prefix.size() + 10) << name;
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(name, calls.new_files[j]);
  }
}

TEST_F(ReplaceFileTest, GivesUpAfterABoundedNumberOfTakenNames) {
  WriteFileBytes(book, kOld);
  OpenBook(book);
  FaultyCalls calls;
  calls.fault = FaultyCalls::Fault::kNameTaken;
  calls.taken = 1000;
  SetFileCalls(&calls);
  EXPECT_EQ(Save().status, ReplaceStatus::kCreateFailed);
  EXPECT_EQ(FileBytes(book), kOld);
  EXPECT_EQ(calls.new_files.size(), 100u);
}

TEST_F(ReplaceFileTest, TheProbeTellsWhetherANewFileCanBeMadeAndLeavesNothing) {
  WriteFileBytes(book, kOld);
  OpenBook(book);
  EXPECT_TRUE(CanReplace(file));
  FaultyCalls calls;
  calls.fault = FaultyCalls::Fault::kCreateNew;
  SetFileCalls(&calls);
  EXPECT_FALSE(CanReplace(file));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"KINFOLIO.DAT"});
}

TEST_F(ReplaceFileTest, LeftoversOfThisFileAreRemovedAndNothingElse) {
  WriteFileBytes(book, kOld);
  for (const char* name :
       {".KINFOLIO.DAT.new-4242", ".KINFOLIO.DAT.new-aZ09bY18cX", ".KINFOLIO.DAT.new-42x",
        ".KINFOLIO.DAT.new-aZ09bY18c_", ".OTHER.DAT.new-7", "KINFOLIO.DAT.saved-aZ09bY18cX"}) {
    WriteFileBytes(folder.File(name), "stale");
  }
  OpenBook(book);
  EXPECT_EQ(RemoveReplacementLeftovers(file), 2);
  EXPECT_EQ(folder.Entries(),
            (std::vector<std::string>{".KINFOLIO.DAT.new-42x", ".KINFOLIO.DAT.new-aZ09bY18c_",
                                      ".OTHER.DAT.new-7", "KINFOLIO.DAT",
                                      "KINFOLIO.DAT.saved-aZ09bY18cX"}));
}

// Between the load and the save someone who may write the folder moves the book away and puts
// something of their own under its name. The save must not go into what is there now: that stays
// as it was, and the book goes to a visible new file beside it, in the folder of the load.
enum class Swap { kOtherFile, kSymlink, kGone };

struct SwapCase {
  const char* what;
  Swap swap;
  FaultyCalls::Fault fault;  // kNoExchange: the same without an exchange of names
};

class SwappedBookTest : public ReplaceFileTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(SwappedBookTest, IsSavedBesideAndTheOtherFileIsUntouched) {
  fs::create_directory(folder.Path() / "shared");
  const std::string shared = folder.File("shared");
  book = shared + "/KINFOLIO.DAT";
  const std::string theirs = folder.File("theirs.dat");
  WriteFileBytes(book, kOld);
  WriteFileBytes(theirs, "another user's file");
  fs::permissions(theirs, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_all);
  OpenBook(book);
  fs::permissions(book, fs::perms::owner_read | fs::perms::owner_write);

  FaultyCalls calls;
  calls.fault = GetParam().fault;
  calls.before_rename = [&] {
    switch (GetParam().swap) {
      case Swap::kOtherFile:
        fs::rename(book, shared + "/moved.dat");
        fs::copy_file(theirs, book);
        fs::permissions(book, fs::perms::all);
        break;
      case Swap::kSymlink:
        fs::rename(book, shared + "/moved.dat");
        fs::create_symlink(theirs, book);
        break;
      case Swap::kGone:
        fs::rename(book, shared + "/moved.dat");
        break;
    }
  };
  SetFileCalls(&calls);

  const ReplaceResult result = Save();

  ASSERT_EQ(result.status, ReplaceStatus::kSavedBeside);
  EXPECT_EQ(FileBytes(theirs), "another user's file");
  if (GetParam().swap == Swap::kOtherFile) {
    EXPECT_EQ(FileBytes(book), "another user's file");
  }
  if (GetParam().swap == Swap::kSymlink) {
    EXPECT_TRUE(fs::is_symlink(book));
  }
  if (GetParam().swap == Swap::kGone) {
    EXPECT_FALSE(fs::exists(book));
  }
  const std::string& saved_in = shared;
  const std::string leaf = fs::path(result.saved_as).filename().string();
  EXPECT_EQ(leaf.rfind("KINFOLIO.DAT.saved-", 0), 0u) << result.saved_as;
  EXPECT_EQ(FileBytes(saved_in + "/" + leaf), kNew);
  // The mode of the file that was read, not of what was there at the end.
  EXPECT_EQ(fs::status(saved_in + "/" + leaf).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  for (const auto& entry : fs::directory_iterator(saved_in)) {
    EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwappedBookTest,
    ::testing::Values(SwapCase{"another file", Swap::kOtherFile, FaultyCalls::Fault::kNone},
                      SwapCase{"a symbolic link", Swap::kSymlink, FaultyCalls::Fault::kNone},
                      SwapCase{"nothing", Swap::kGone, FaultyCalls::Fault::kNone},
                      SwapCase{"another file without exchange", Swap::kOtherFile,
                               FaultyCalls::Fault::kNoExchange},
                      SwapCase{"a symbolic link without exchange", Swap::kSymlink,
                               FaultyCalls::Fault::kNoExchange}),
    testing::CaseName());

// The folder itself was moved and another put in its place, with a link to someone else's file
// under the book's name: the save goes to the folder of the load, where the book still is.
TEST_F(ReplaceFileTest, ASaveGoesToTheFolderOfTheLoad) {
  fs::create_directory(folder.Path() / "shared");
  book = folder.File("shared/KINFOLIO.DAT");
  const std::string theirs = folder.File("theirs.dat");
  WriteFileBytes(book, kOld);
  WriteFileBytes(theirs, "another user's file");
  OpenBook(book);
  FaultyCalls calls;
  calls.before_rename = [&] {
    fs::rename(folder.File("shared"), folder.File("elsewhere"));
    fs::create_directory(folder.File("shared"));
    fs::create_symlink(theirs, book);
  };
  SetFileCalls(&calls);
  EXPECT_EQ(Save().status, ReplaceStatus::kDone);
  EXPECT_EQ(FileBytes(folder.File("elsewhere/KINFOLIO.DAT")), kNew);
  EXPECT_EQ(FileBytes(theirs), "another user's file");
  EXPECT_TRUE(fs::is_symlink(book));
}

TEST_F(ReplaceFileTest, WithoutAnExchangeAnUnmovedBookIsStillReplaced) {
  WriteFileBytes(book, kOld);
  OpenBook(book);
  FaultyCalls calls;
  calls.fault = FaultyCalls::Fault::kNoExchange;
  SetFileCalls(&calls);
  EXPECT_EQ(Save().status, ReplaceStatus::kDone);
  EXPECT_EQ(FileBytes(book), kNew);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"KINFOLIO.DAT"});
}

// The mode comes from the file that was read, even when the name was given another mode since.
TEST_F(ReplaceFileTest, TheModeIsThatOfTheFileThatWasRead) {
  WriteFileBytes(book, kOld);
  fs::permissions(book, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  OpenBook(book);
  FaultyCalls calls;
  calls.before_rename = [&] { fs::permissions(book, fs::perms::all); };
  SetFileCalls(&calls);
  // The mode is copied before the rename; what the name holds then is the file that was read.
  EXPECT_EQ(Save().status, ReplaceStatus::kDone);
  EXPECT_EQ(fs::status(book).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// An emptied book's file is erased, but only while its name leads to it: a file put in its place
// stays, and so does a symbolic link to the book, with or without a rename that never replaces.
struct EraseCase {
  const char* what;
  bool swapped;
  bool link;
  FaultyCalls::Fault fault;
};

class CloseAndEraseTest : public ReplaceFileTest,
                          public ::testing::WithParamInterface<EraseCase> {};

TEST_P(CloseAndEraseTest, ErasesOnlyTheFileThatWasRead) {
  const EraseCase& c = GetParam();
  const std::string target = c.link ? folder.File("target.dat") : book;
  WriteFileBytes(target, kOld);
  if (c.link) fs::create_symlink("target.dat", book);
  OpenBook(book);
  if (c.swapped) {
    fs::rename(target, folder.File("moved.dat"));
    WriteFileBytes(target, "someone else's file");
  }
  FaultyCalls calls;
  calls.fault = c.fault;
  SetFileCalls(&calls);

  EXPECT_TRUE(CloseAndErase(file));

  EXPECT_FALSE(file.IsOpen());
  if (c.swapped) {
    EXPECT_EQ(FileBytes(target), "someone else's file");
    EXPECT_EQ(FileBytes(folder.File("moved.dat")), kOld);
  } else {
    EXPECT_FALSE(fs::exists(target));
  }
  EXPECT_EQ(fs::is_symlink(book), c.link);
  for (const std::string& entry : folder.Entries()) {
    EXPECT_EQ(entry.find(".new-"), std::string::npos) << entry;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloseAndEraseTest,
    ::testing::Values(
        EraseCase{"the book", false, false, FaultyCalls::Fault::kNone},
        EraseCase{"through a link", false, true, FaultyCalls::Fault::kNone},
        EraseCase{"swapped", true, false, FaultyCalls::Fault::kNone},
        EraseCase{"swapped behind a link", true, true, FaultyCalls::Fault::kNone},
        EraseCase{"the book without noreplace", false, false, FaultyCalls::Fault::kNoExchange},
        EraseCase{"swapped without noreplace", true, false, FaultyCalls::Fault::kNoExchange}),
    testing::CaseName());

// An access control list of the book survives the save (where the file system keeps one).
TEST_F(ReplaceFileTest, KeepsTheAccessControlList) {
  WriteFileBytes(book, kOld);
  if (std::system(("setfacl -m u:nobody:rw " + book + " 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "no setfacl here, or no ACLs in " << folder.Path();
  }
  std::vector<char> before(256);
  const ssize_t size =
      getxattr(book.c_str(), "system.posix_acl_access", before.data(), before.size());
  ASSERT_GT(size, 0);
  before.resize(static_cast<std::size_t>(size));
  OpenBook(book);
  ASSERT_EQ(Save().status, ReplaceStatus::kDone);
  std::vector<char> after(256);
  const ssize_t got = getxattr(book.c_str(), "system.posix_acl_access", after.data(), after.size());
  ASSERT_GT(got, 0);
  after.resize(static_cast<std::size_t>(got));
  EXPECT_EQ(after, before);
  EXPECT_EQ(FileBytes(book), kNew);
}

}  // namespace
}  // namespace kinfolio::platform
