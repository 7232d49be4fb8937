#include "platform/printer_channel.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/record_file.h"

namespace kinfolio::platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

// Short bounds so that a printer that takes nothing fails the job quickly.
constexpr PrinterLimits kQuickLimits{200, 300};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class PrinterChannelTest : public ::testing::Test {
 protected:
  PrinterChannelTest()
      : folder_(fs::temp_directory_path() / ("kf-printer-" + std::to_string(getpid()))) {
    fs::create_directories(folder_);
    // The program ignores SIGPIPE, so a spooler that has gone is a failed write.
    previous_ = signal(SIGPIPE, SIG_IGN);
  }
  ~PrinterChannelTest() override {
    // A job given up because the run is to end leaves its spooler running on its own: here the
    // test ends each one it started.
    std::ifstream pids(folder_ / "pids");
    for (pid_t pid = 0; pids >> pid;) kill(pid, SIGKILL);
    signal(SIGPIPE, previous_);
    fs::remove_all(folder_);
  }

  // A spooler script that notes its process id, so that the test can end it, then runs `body`.
  std::string Spooler(const std::string& name, const std::string& body) {
    const fs::path script = folder_ / name;
    std::ofstream(script) << "#!/bin/sh\necho $$ >>" << (folder_ / "pids").string() << "\n"
                          << body << "\n";
    fs::permissions(script, fs::perms::owner_all);
    return "|" + script.string();
  }

  fs::path folder_;
  void (*previous_)(int) = nullptr;
};

TEST_F(PrinterChannelTest, AFileGetsEveryJobAppended) {
  const fs::path file = folder_ / "paper.txt";
  { std::ofstream(file) << "earlier\n"; }
  PrinterChannel channel(file.string());
  EXPECT_TRUE(channel.Write("one\r\n"));
  EXPECT_TRUE(channel.Write("two\r\n"));
  EXPECT_TRUE(channel.Close());
  EXPECT_TRUE(channel.Write("three\r\n"));
  EXPECT_TRUE(channel.Close());
  EXPECT_EQ(ReadFile(file), "earlier\none\r\ntwo\r\nthree\r\n");
}

TEST_F(PrinterChannelTest, ANewFileIsPrivateAndTheSettingComesFromTheEnvironment) {
  const fs::path file = folder_ / "new.txt";
  ASSERT_EQ(setenv("KINFOLIO_PRINTER", file.c_str(), 1), 0);
  PrinterChannel channel;
  EXPECT_TRUE(channel.Write(std::string("\x00\xFF raw\r\n", 8)));
  EXPECT_TRUE(channel.Close());
  unsetenv("KINFOLIO_PRINTER");
  EXPECT_EQ(ReadFile(file), std::string("\x00\xFF raw\r\n", 8));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PrinterChannelTest, ACommandGetsTheJobOnItsInput) {
  const fs::path file = folder_ / "spooled.txt";
  PrinterChannel channel("|dd  of=" + file.string() + " status=none");
  const std::string page(100000, 'x');  // more than a pipe holds at once
  EXPECT_TRUE(channel.Write(page));
  EXPECT_TRUE(channel.Write("end\r\n"));
  EXPECT_TRUE(channel.Close());
  EXPECT_EQ(ReadFile(file), page + "end\r\n");
}

TEST_F(PrinterChannelTest, PrintersThatFailAreErrorsWithoutWaiting) {
  const fs::path fifo = folder_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string name;
    std::string setting;
  };
  const std::vector<Case> cases = {
      {"a full device", "/dev/full"},
      {"a folder", folder_.string()},
      {"a fifo without a reader", fifo.string()},
      {"a path in a missing folder", (folder_ / "none" / "paper").string()},
      {"a missing command", "|kinfolio-no-such-spooler"},
      {"a command that fails", "|false"},
      {"a command that is not read", "|sleep 30"},
      {"no command", "|  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = steady_clock::now();
    PrinterChannel channel(c.setting, kQuickLimits);
    bool failed = false;
    // Enough for any pipe, so a command that takes nothing is found out by the write too.
    for (int i = 0; i < 20 && !failed; ++i) failed = !channel.Write(std::string(8192, 'p'));
    const bool close_failed = !channel.Close();
    EXPECT_TRUE(failed || close_failed);
    EXPECT_TRUE(close_failed) << "the end of a failed job reports the failure";
    EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(3));
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(PrinterChannelTest, ACommandThatOutlivesItsInputIsEndedAndFails) {
  const auto start = steady_clock::now();
  PrinterChannel channel("|sleep 30", kQuickLimits);
  EXPECT_TRUE(channel.Write("a short job\r\n"));
  EXPECT_FALSE(channel.Close());
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(3));
}

// The open data file is no printer under any of its names: the job fails and the file keeps its
// bytes. A file that no record file has open (here, once it is closed) is printed to as before.
TEST_F(PrinterChannelTest, TheOpenDataFileIsRefusedUnderAnyName) {
  const fs::path book = folder_ / "book.dat";
  { std::ofstream(book) << "the book"; }
  fs::create_hard_link(book, folder_ / "hard");
  fs::create_symlink(book, folder_ / "soft");
  RecordFile data;
  ASSERT_TRUE(data.Open(book.string(), 180, FileAccess::kReadWrite));
  for (const fs::path& name : {book, folder_ / "hard", folder_ / "soft"}) {
    SCOPED_TRACE(name.string());
    PrinterChannel channel(name.string());
    EXPECT_FALSE(channel.Write("a page\r\n"));
    EXPECT_FALSE(channel.Close());
  }
  EXPECT_EQ(ReadFile(book), "the book");
  data.Close();
  PrinterChannel channel(book.string());
  EXPECT_TRUE(channel.Write("!"));
  EXPECT_TRUE(channel.Close());
  EXPECT_EQ(ReadFile(book), "the book!");
}

// The user's input while the channel waits: a pipe whose bytes a test types from a thread of its
// own, and the watch that reads them, calling the abort key (3) the end of the run.
class TypedInput {
 public:
  TypedInput() { EXPECT_EQ(pipe(ends_), 0); }
  ~TypedInput() {
    if (typist_.joinable()) typist_.join();
    close(ends_[0]);
    close(ends_[1]);
  }
  // Types each byte after its delay from now.
  void TypeLater(std::vector<std::pair<int, char>> keys) {
    typist_ = std::thread([this, keys] {
      for (const auto& [milliseconds, byte] : keys) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        EXPECT_EQ(write(ends_[1], &byte, 1), 1);
      }
    });
  }
  EndWatch Watch() {
    return {ends_[0], [this] {
              char byte = 0;
              if (read(ends_[0], &byte, 1) == 1) ++keys_read;
              return byte == 3;
            }};
  }
  int keys_read = 0;

 private:
  int ends_[2] = {-1, -1};
  std::thread typist_;
};

// Waits that are bound by the full 30 s limits end as soon as the abort key is typed, and not
// at the keys before it: a printer that takes nothing (the write waits) and a spooler that reads
// everything and never exits (the wait for its exit).
TEST_F(PrinterChannelTest, TheAbortKeyEndsAStalledJobAtOnce) {
  struct Case {
    std::string name;
    std::string setting;
  };
  const std::vector<Case> cases = {
      {"a printer that takes nothing", Spooler("stalled", "exec sleep 30")},
      {"a spooler that never exits", Spooler("endless", "cat >/dev/null\nexec sleep 30")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypedInput input;
    PrinterChannel channel(c.setting, PrinterLimits{}, input.Watch());
    const auto start = steady_clock::now();
    input.TypeLater({{100, ' '}, {200, 3}});
    bool failed = false;
    for (int i = 0; i < 20 && !failed; ++i) failed = !channel.Write(std::string(8192, 'p'));
    failed = !channel.Close() || failed;
    const auto took = steady_clock::now() - start;
    EXPECT_TRUE(failed);
    EXPECT_EQ(input.keys_read, 2);
    EXPECT_GE(took, std::chrono::milliseconds(300));
    EXPECT_LT(took, std::chrono::seconds(2));
  }
}

}  // namespace
}  // namespace kinfolio::platform
