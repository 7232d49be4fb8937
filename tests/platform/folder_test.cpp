/*
 * Exercises the folder functions on real files: listing, replacing one or many, moving to a trash
 * folder, clearing leftovers and locking. Each test works in a temporary directory of its own and
 * then compares the names and contents left there. Failures are brought about by a FileCalls
 * subclass that is put in force with SetFileCalls and taken out with nullptr before the results
 * are read. A stamp taken with StampOf before a change is handed back later as the state the file
 * is expected to be in.
 */
#include "platform/folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_calls.h"

namespace kinfolio::platform {
namespace {

namespace fs = std::filesystem;

class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string, and it holds
    // the real name only after the call.
    std::string pattern = (fs::temp_directory_path() / "kf-folder-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // Comes first so that a test that left early at a failed ASSERT does not leave its own, by now
    // destroyed, calls in force.
    SetFileCalls(nullptr);
    fs::remove_all(dir_);
  }
  // Truncates and rewrites an existing file in place, which is also how the tests play another
  // program that changes a card.
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Dot files are included, so a temporary file left behind by a failed replacement makes a
  // comparison fail. The names are sorted because a directory iterator gives them in no particular
  // order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir_;
};

// Each extra name fails for a different reason: two start with a dot, two have another ending, and
// folder.vcf is a directory. The link counts because it leads to a regular file.
TEST_F(FolderTest, ListsOnlyTheCardsAndNeverDotFiles) {
  Put("b.vcf", "B");
  Put("a.vcf", "AA");
  Put(".hidden.vcf", "x");
  Put("notes.txt", "x");
  Put("a.vcf.bak", "x");
  Put(".vcf", "x");
  fs::create_directory(dir_ + "/folder.vcf");
  fs::create_symlink(dir_ + "/a.vcf", dir_ + "/link.vcf");
  const auto entries = ListFolder(dir_, ".vcf");
  ASSERT_TRUE(entries);
  std::vector<std::string> names;
  for (const FolderEntry& entry : *entries) names.push_back(entry.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"a.vcf", "b.vcf", "link.vcf"}));
  // The first entry is a.vcf, with the two bytes "AA", although b.vcf was made before it.
  EXPECT_EQ((*entries)[0].Stamp.Size, 2);
  const auto missing = ListFolder(dir_ + "/missing", ".vcf");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.Why(), "No such file or directory");
}

// A replacement whose write, flush or rename fails leaves the old file as it was and nothing
// beside it.
class FailingCalls : public FileCalls {
 public:
  // Each object fails one kind of step and passes the other calls on to the real ones.
  enum class Step { kWrite, kFsync, kRename };
  explicit FailingCalls(Step step) : step_(step) {}
  long Write(int fd, const void* bytes, std::size_t count) override {
    if (step_ != Step::kWrite) return FileCalls::Write(fd, bytes, count);
    // Half of the bytes really reach the file before the error, 14 for a count of 29, so there is
    // a partial file to clean up. errno is set afterwards because the real write may change it.
    FileCalls::Write(fd, bytes, count / 2);
    errno = ENOSPC;
    return -1;
  }
  int Fsync(int fd) override {
    if (step_ != Step::kFsync) return FileCalls::Fsync(fd);
    errno = EIO;
    return -1;
  }
  int RenameAt(int folder, const char* from, const char* to, unsigned flags) override {
    if (step_ != Step::kRename) return FileCalls::RenameAt(folder, from, to, flags);
    errno = EXDEV;
    return -1;
  }

 private:
  Step step_;
};

TEST_F(FolderTest, AReplacementIsWholeOrNotAtAll) {
  Put("a.vcf", "old card");
  ::chmod((dir_ + "/a.vcf").c_str(), 0644);
  for (const FailingCalls::Step step :
       {FailingCalls::Step::kWrite, FailingCalls::Step::kFsync, FailingCalls::Step::kRename}) {
    FailingCalls calls(step);
    SetFileCalls(&calls);
    EXPECT_FALSE(ReplaceFolderFile(dir_, "a.vcf", "new card, longer than the old"));
    SetFileCalls(nullptr);
    EXPECT_EQ(Get("a.vcf"), "old card");
    // The exact list of names shows that the temporary file is gone too, even when the failure
    // came as late as the rename.
    EXPECT_EQ(Names(), std::vector<std::string>{"a.vcf"});
  }
  const auto before = StampOf(dir_, "a.vcf");
  ASSERT_TRUE(before);
  ASSERT_TRUE(ReplaceFolderFile(dir_, "a.vcf", "new card"));
  EXPECT_EQ(Get("a.vcf"), "new card");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.vcf"});
  const auto after = StampOf(dir_, "a.vcf");
  ASSERT_TRUE(after);
  EXPECT_NE(*after, *before);  // a new file: another inode
  struct stat st {};
  ASSERT_EQ(::stat((dir_ + "/a.vcf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644U);  // the mode of the file it replaced
  ASSERT_TRUE(ReplaceFolderFile(dir_, "b.vcf", "brand new"));
  ASSERT_EQ(::stat((dir_ + "/b.vcf").c_str(), &st), 0);
  // There was no b.vcf to take a mode from, so the new file is readable and writable by its owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0600U);
}

// Many files at once: a failure while they are written leaves every old file and nothing
// beside them.
TEST_F(FolderTest, ManyReplacementsAreWholeOrNotAtAll) {
  Put("a.vcf", "old a");
  Put("b.vcf", "old b");
  const auto a = StampOf(dir_, "a.vcf");
  const auto b = StampOf(dir_, "b.vcf");
  ASSERT_TRUE(a && b);
  // The third member is the stamp the file must still have; nullopt means that no file of that
  // name is expected.
  const std::vector<FolderWrite> writes{
      {"a.vcf", "new a", *a}, {"b.vcf", "new b", *b}, {"c.vcf", "c", std::nullopt}};
  // The rename step is left out because a refused rename is reported in the result of its own
  // write and does not fail the whole call.
  for (const FailingCalls::Step step : {FailingCalls::Step::kWrite, FailingCalls::Step::kFsync}) {
    FailingCalls calls(step);
    SetFileCalls(&calls);
    EXPECT_FALSE(ReplaceFolderFiles(dir_, writes));
    SetFileCalls(nullptr);
    EXPECT_EQ(Get("a.vcf") + "," + Get("b.vcf"), "old a,old b");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.vcf", "b.vcf"}));
  }
  // There are two levels of result: the outer one says whether all the files could be prepared,
  // the inner ones how each write ended, in the order of the writes.
  const auto puts = ReplaceFolderFiles(dir_, writes);
  ASSERT_TRUE(puts);
  ASSERT_EQ(puts->size(), 3U);
  for (const FolderPut& put : *puts) EXPECT_TRUE(put) << put.Why();
  EXPECT_EQ(Get("a.vcf") + "," + Get("b.vcf") + "," + Get("c.vcf"), "new a,new b,c");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.vcf", "b.vcf", "c.vcf"}));
  EXPECT_TRUE(ReplaceFolderFiles(dir_, {}));
}

// A file another program replaced after it was read (khard writes a new file and renames it over
// the old, so even its inode may come back) stays as that program left it, and so does one it made
// where the sync would make a new file; a refused rename leaves the old file. Each write has its
// own result, and the others are done.
TEST_F(FolderTest, AReplacementOnlyReplacesTheFileRead) {
  Put("a.vcf", "read");
  Put("b.vcf", "read");
  const auto a = StampOf(dir_, "a.vcf");
  const auto b = StampOf(dir_, "b.vcf");
  ASSERT_TRUE(a && b);
  // The size goes from 4 to 24 bytes, so the stamps differ even if both writes fall within one
  // tick of the file clock.
  Put("a.vcf", "written by khard, longer");  // rewritten in place: another size and time
  Put("new.vcf", "made by khard");
  class RefusingCalls : public FileCalls {
   public:
    int RenameAt(int folder, const char* from, const char* to, unsigned flags) override {
      // Only a rename onto c.vcf is refused, so b.vcf in the same call still goes through.
      if (std::string_view(to).ends_with("/c.vcf")) {
        errno = EPERM;
        return -1;
      }
      return FileCalls::RenameAt(folder, from, to, flags);
    }
  } calls;
  Put("c.vcf", "another user's");
  // Taken after the file was written, so the stamp matches and only the refused rename can stop
  // this write.
  const auto c = StampOf(dir_, "c.vcf");
  SetFileCalls(&calls);
  const auto puts =
      ReplaceFolderFiles(dir_, std::vector<FolderWrite>{{"a.vcf", "sync's a", *a},
                                                        {"b.vcf", "sync's b", *b},
                                                        {"new.vcf", "sync's new", std::nullopt},
                                                        {"c.vcf", "sync's c", *c}});
  SetFileCalls(nullptr);
  ASSERT_TRUE(puts);
  ASSERT_EQ(puts->size(), 4U);
  // kChanged stands for a file that is not as expected, including one that exists where none
  // should; kFailed stands for a system call that was refused, with its reason in Why.
  EXPECT_EQ((*puts)[0].What(), PutProblem::kChanged);
  EXPECT_TRUE((*puts)[1]);
  EXPECT_EQ((*puts)[2].What(), PutProblem::kChanged);
  EXPECT_EQ((*puts)[3].What(), PutProblem::kFailed);
  EXPECT_EQ((*puts)[3].Why(), "Operation not permitted");
  EXPECT_EQ(Get("a.vcf") + "," + Get("b.vcf") + "," + Get("new.vcf") + "," + Get("c.vcf"),
            "written by khard, longer,sync's b,made by khard,another user's");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.vcf", "b.vcf", "c.vcf", "new.vcf"}));
}

// A removal moves the file into the trash folder, unless it changed since it was read.
TEST_F(FolderTest, ARemovalMovesOnlyTheFileRead) {
  Put("a.vcf", "read");
  Put("b.vcf", "read");
  const auto a = StampOf(dir_, "a.vcf");
  const auto b = StampOf(dir_, "b.vcf");
  ASSERT_TRUE(a && b);
  Put("b.vcf", "changed meanwhile");
  // The test never makes .trash, so the first move has to create it.
  EXPECT_TRUE(MoveToSubfolder(dir_, "a.vcf", *a, ".trash", "day-a.vcf"));
  const FolderPut changed = MoveToSubfolder(dir_, "b.vcf", *b, ".trash", "day-b.vcf");
  EXPECT_EQ(changed.What(), PutProblem::kChanged);
  EXPECT_EQ(Names(), (std::vector<std::string>{".trash", "b.vcf"}));
  EXPECT_EQ(Get("b.vcf"), "changed meanwhile");
  EXPECT_EQ(Get(".trash/day-a.vcf"), "read");
  EXPECT_FALSE(fs::exists(dir_ + "/.trash/day-b.vcf"));
  // A file that is gone counts as changed, not as a failure. The stamp of a.vcf only fills the
  // parameter here.
  EXPECT_EQ(MoveToSubfolder(dir_, "gone.vcf", *a, ".trash", "x").What(), PutProblem::kChanged);
}

// Run as root in a user's folder, a replaced file keeps its owner and mode, a new one takes the
// folder's owner.
TEST_F(FolderTest, FilesKeepTheirOwners) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give files away";
  // chown takes plain numbers, so no account with this id has to exist.
  constexpr uid_t kUser = 4242;
  ASSERT_EQ(::chown(dir_.c_str(), kUser, kUser), 0);
  Put("a.vcf", "old");
  // A different owner from the folder's, so the checks can tell an owner kept from the old file
  // from one taken from the folder.
  ASSERT_EQ(::chown((dir_ + "/a.vcf").c_str(), kUser + 1, kUser + 1), 0);
  ASSERT_EQ(::chmod((dir_ + "/a.vcf").c_str(), 0640), 0);
  const auto a = StampOf(dir_, "a.vcf");
  ASSERT_TRUE(a);
  const auto puts = ReplaceFolderFiles(
      dir_, std::vector<FolderWrite>{{"a.vcf", "new", *a}, {"b.vcf", "b", std::nullopt}});
  ASSERT_TRUE(puts && (*puts)[0] && (*puts)[1]);
  // The single-file call has to follow the same ownership rule, so .state is checked together with
  // b.vcf below.
  ASSERT_TRUE(ReplaceFolderFile(dir_, ".state", "s"));
  struct stat st {};
  ASSERT_EQ(::stat((dir_ + "/a.vcf").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kUser + 1);
  EXPECT_EQ(st.st_mode & 0777, 0640U);
  for (const char* name : {"/b.vcf", "/.state"}) {
    ASSERT_EQ(::stat((dir_ + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kUser) << name;
    EXPECT_EQ(st.st_gid, kUser) << name;
    EXPECT_EQ(st.st_mode & 0777, 0600U) << name;
  }
}

// Both dot files start with .kinfolio-, but only the one that goes on with new- is a leftover; the
// state file must survive.
TEST_F(FolderTest, LeftoversOfKilledReplacementsAreRemovedAndNothingElse) {
  Put(".kinfolio-new-abc123", "half");
  Put(".kinfolio-sync", "state");
  Put("a.vcf", "card");
  RemoveFolderLeftovers(dir_);
  EXPECT_EQ(Names(), (std::vector<std::string>{".kinfolio-sync", "a.vcf"}));
  EXPECT_TRUE(RemoveFolderFile(dir_, "a.vcf"));
  EXPECT_TRUE(RemoveFolderFile(dir_, "a.vcf"));  // gone already is gone
  EXPECT_EQ(Names(), std::vector<std::string>{".kinfolio-sync"});
}

// Both locks live in one process, so the lock has to keep two holders apart even there.
TEST_F(FolderTest, TheLockIsHeldByOneAtATime) {
  FolderLock first;
  FolderLock second;
  ASSERT_TRUE(first.Take(dir_, ".lock"));
  const auto busy = second.Take(dir_, ".lock");
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.What(), FolderLock::Problem::kHeldElsewhere);
  first.Release();
  EXPECT_TRUE(second.Take(dir_, ".lock"));
  // The first lock was released above and can be used again. A missing folder gives kFailed, so a
  // caller can tell it from a lock that is merely busy.
  const auto missing = first.Take(dir_ + "/missing", ".lock");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.What(), FolderLock::Problem::kFailed);
}

}  // namespace
}  // namespace kinfolio::platform
