#include "platform/file_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <fstream>
#include <string>

#include "platform/file_calls.h"

namespace kinfolio::platform {
namespace {

// Reads the real file, but first fails each read as the script says (an errno), 0 for a read
// that goes through, at most `most` bytes at a time.
class ScriptedReads : public FileCalls {
 public:
  std::deque<int> errors;
  std::size_t most = 1000;
  int opened = 0;
  int closed = 0;

  int OpenAt(int folder, const char* name, int flags, unsigned mode) override {
    ++opened;
    return FileCalls::OpenAt(folder, name, flags, mode);
  }
  int Close(int fd) override {
    ++closed;
    return FileCalls::Close(fd);
  }
  long Read(int fd, void* bytes, std::size_t count) override {
    if (!errors.empty()) {
      const int error = errors.front();
      errors.pop_front();
      if (error != 0) {
        errno = error;
        return -1;
      }
    }
    return FileCalls::Read(fd, bytes, std::min(count, most));
  }
};

// Puts the scripted calls in force for the length of a test.
class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { SetFileCalls(&calls); }
  void TearDown() override { SetFileCalls(nullptr); }
  ScriptedReads calls;
};

std::string TempFile(const std::string& bytes) {
  std::string name = ::testing::TempDir() + "file_stream_" + std::to_string(::getpid());
  std::ofstream(name, std::ios::binary) << bytes;
  return name;
}

TEST_F(FileStreamTest, GivesEveryByteInPiecesAndGoesOnAfterAnInterruption) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 7);
  const std::string name = TempFile(bytes);
  calls.errors = {0, EINTR, EINTR, 0};
  {
    FileStream file;
    ASSERT_TRUE(file.Open(name));
    std::string read;
    int pieces = 0;
    while (true) {
      const std::optional<std::string_view> piece = file.Next();
      ASSERT_TRUE(piece);
      if (piece->empty()) break;
      EXPECT_LE(piece->size(), calls.most);
      read += *piece;
      ++pieces;
    }
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(pieces, 5);
  }
  EXPECT_EQ(calls.closed, calls.opened);  // closed at the end
  std::remove(name.c_str());
}

TEST_F(FileStreamTest, SaysWhenAFileCannotBeOpenedOrRead) {
  FileStream missing;
  EXPECT_FALSE(missing.Open(::testing::TempDir() + "no such file here"));
  EXPECT_FALSE(missing.Next());
  FileStream folder;
  EXPECT_FALSE(folder.Open(::testing::TempDir()));
  EXPECT_EQ(calls.closed, calls.opened - 1);  // the folder was opened and closed again

  const std::string name = TempFile("abc");
  calls.errors = {EIO};
  FileStream failing;
  ASSERT_TRUE(failing.Open(name));
  EXPECT_FALSE(failing.Next());
  std::remove(name.c_str());
}

}  // namespace
}  // namespace kinfolio::platform
