/*
 * Exercises opening, reading and locking a file of fixed-size records against real files in a
 * temporary folder. Locking is tested with two objects on one name, one holding the lock while the
 * other asks for it. File calls are replaced by faulty ones only where an open has to fail, and
 * the fixture puts the real ones back after each test.
 */
#include "platform/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/file_calls.h"
#include "store/store_support.h"
#include "support/faulty_file_calls.h"

namespace kinfolio::platform {
namespace {

using testing::FaultyCalls;
using testing::FileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;
namespace fs = std::filesystem;

constexpr std::size_t kRecord = 180;

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override { name = folder.File("KINFOLIO.DAT"); }
  // The faulty calls are a local of the test body, so a pointer left installed would dangle in the
  // next test.
  void TearDown() override { SetFileCalls(nullptr); }

  TempFolder folder;
  std::string name;
};

TEST_F(RecordFileTest, OpensAMissingFileByCreatingItEmptyAndNeverTruncates) {
  {
    RecordFile file;
    ASSERT_TRUE(file.Open(name, kRecord, FileAccess::kReadWrite));
    EXPECT_TRUE(file.Created());
    EXPECT_EQ(fs::status(name).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }
  // 187 bytes hold one whole record of 180 and 7 bytes over, hence a count of 1.
  WriteFileBytes(name, std::string(kRecord + 7, 'r'));
  RecordFile file;
  ASSERT_TRUE(file.Open(name, kRecord, FileAccess::kReadWrite));
  EXPECT_FALSE(file.Created());
  EXPECT_EQ(file.RecordCount(), 1u);  // a trailing part record counts for nothing
  EXPECT_EQ(file.ByteCount(), kRecord + 7);
  EXPECT_EQ(FileBytes(name), std::string(kRecord + 7, 'r'));
}

TEST_F(RecordFileTest, RefusesWhatIsNoRegularFile) {
  fs::create_directory(name);
  ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0600), 0);
  for (const std::string& path : {name, folder.File("fifo"), std::string("/dev/zero")}) {
    RecordFile file;
    EXPECT_FALSE(file.Open(path, kRecord, FileAccess::kReadWrite)) << path;
    EXPECT_FALSE(file.IsOpen()) << path;
  }
}

TEST_F(RecordFileTest, AShortReadIsAFailure) {
  WriteFileBytes(name, std::string(kRecord + 10, 'r'));
  RecordFile file;
  ASSERT_TRUE(file.Open(name, kRecord, FileAccess::kReadOnly));
  // Asks for 360 bytes where the file has 190: one full record is there, yet the read as a whole
  // fails.
  std::array<std::byte, 2 * kRecord> bytes{};
  EXPECT_FALSE(file.Read(bytes));
}

TEST_F(RecordFileTest, ALockHeldElsewhereIsRefusedAtOnceOrAfterTheWait) {
  WriteFileBytes(name, "");
  RecordFile holder;
  ASSERT_TRUE(holder.Open(name, kRecord, FileAccess::kReadWrite));
  ASSERT_EQ(holder.Lock(), LockStatus::kLocked);

  // Both objects live in one process, so the refusal needs a lock that belongs to the open file; a
  // per-process lock would be granted twice.
  RecordFile file;
  ASSERT_TRUE(file.Open(name, kRecord, FileAccess::kReadWrite));
  EXPECT_EQ(file.Lock(), LockStatus::kHeldElsewhere);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(file.Lock(300), LockStatus::kHeldElsewhere);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

// The holder lets go during the wait: the lock is taken then, long before the wait is over.
TEST_F(RecordFileTest, AWaitingLockIsTakenOnceTheHolderLetsGo) {
  WriteFileBytes(name, "");
  RecordFile holder;
  ASSERT_TRUE(holder.Open(name, kRecord, FileAccess::kReadWrite));
  ASSERT_EQ(holder.Lock(), LockStatus::kLocked);
  RecordFile file;
  ASSERT_TRUE(file.Open(name, kRecord, FileAccess::kReadWrite));
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    holder.Close();
  });
  const auto start = std::chrono::steady_clock::now();
  // A mere expectation, since returning before the join would destroy a running thread and
  // terminate the program.
  EXPECT_EQ(file.Lock(60'000), LockStatus::kLocked);
  release.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// Another run's save put a new file under the name between our open and our lock: the lock is
// taken on the file the name leads to now.
TEST_F(RecordFileTest, TheLockFollowsTheNameToItsNewFile) {
  WriteFileBytes(name, "old");
  RecordFile file;
  ASSERT_TRUE(file.Open(name, kRecord, FileAccess::kReadWrite));
  WriteFileBytes(folder.File("new"), "new");
  fs::rename(folder.File("new"), name);
  ASSERT_EQ(file.Lock(), LockStatus::kLocked);
  // This opens the new file. Had the first lock stayed on the old one, the lock here would
  // succeed.
  RecordFile other;
  ASSERT_TRUE(other.Open(name, kRecord, FileAccess::kReadWrite));
  EXPECT_EQ(other.Lock(), LockStatus::kHeldElsewhere);
}

TEST_F(RecordFileTest, AFailedOpenOfAnExistingFileCreatesNothingAndTouchesNothing) {
  WriteFileBytes(name, "keep");
  FaultyCalls calls;
  // Open creates a missing file, so this failure on an existing one must not lead it to create or
  // empty anything.
  calls.fault = FaultyCalls::Fault::kOpenExisting;
  calls.data_path = name;
  SetFileCalls(&calls);
  RecordFile file;
  EXPECT_FALSE(file.Open(name, kRecord, FileAccess::kReadWrite));
  EXPECT_EQ(FileBytes(name), "keep");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"KINFOLIO.DAT"});
}

}  // namespace
}  // namespace kinfolio::platform
