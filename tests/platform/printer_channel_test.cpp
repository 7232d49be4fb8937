#include "platform/printer_channel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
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

  // An `lp` in `bin` that runs `body`.
  static void FakeLp(const fs::path& bin, const std::string& body) {
    const fs::path script = bin / "lp";
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  // PATH is `bin` while it lives, with /bin after it for the shell's tools unless `alone`.
  class PathFor {
   public:
    explicit PathFor(const fs::path& bin, bool alone = false)
        : saved_(getenv("PATH") ? getenv("PATH") : "") {
      setenv("PATH", (bin.string() + (alone ? "" : ":/bin")).c_str(), 1);
    }
    ~PathFor() { setenv("PATH", saved_.c_str(), 1); }
    PathFor(const PathFor&) = delete;
    PathFor& operator=(const PathFor&) = delete;

   private:
    std::string saved_;
  };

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

// Code page 437 page bytes: letters, a frame, symbols, the line end and the form feed.
const std::string kPageBytes(
    "M\x81ller H\x82l\x8Ane Garc\xA1"
    "a N\xA3ria \xC9\xCD\xBB\x01\x1A\x00\r\n\f",
    36);
// The same as a spooler reads it.
constexpr std::string_view kPageUtf8 = "Müller Hélène García Núria ╔═╗☺→ \r\n\f";

TEST_F(PrinterChannelTest, ANewFileIsPrivateTextAndTheSettingComesFromTheEnvironment) {
  const fs::path file = folder_ / "new.txt";
  ASSERT_EQ(setenv("KINFOLIO_PRINTER", file.c_str(), 1), 0);
  PrinterChannel channel;
  EXPECT_TRUE(channel.Write(kPageBytes));
  EXPECT_TRUE(channel.Close());
  unsetenv("KINFOLIO_PRINTER");
  EXPECT_EQ(ReadFile(file), kPageUtf8);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// A printer port (here the far end of a raw pseudo-terminal) gets the page bytes as they are.
TEST_F(PrinterChannelTest, ACharacterDeviceGetsTheBytesAsTheyAre) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string device = ptsname(master);
  const int slave = open(device.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios raw{};
  ASSERT_EQ(tcgetattr(slave, &raw), 0);
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
  PrinterChannel channel(device);
  EXPECT_TRUE(channel.Write(kPageBytes));
  EXPECT_TRUE(channel.Close());
  std::string received;
  while (received.size() < kPageBytes.size()) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 2000) != 1) break;
    char chunk[64];
    const ssize_t n = read(master, chunk, sizeof chunk);
    if (n <= 0) break;
    received.append(chunk, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(received, kPageBytes);
  close(slave);
  close(master);
}

// The setting's command is the user's own shell command: pipes and redirections work, and the
// pages arrive as UTF-8.
TEST_F(PrinterChannelTest, ACommandGetsTheJobOnItsInputThroughTheShell) {
  const fs::path file = folder_ / "spooled.txt";
  PrinterChannel channel("|cat | dd  of='" + file.string() + "' status=none");
  const std::string page(100000, 'x');  // more than a pipe holds at once
  EXPECT_TRUE(channel.Write(page));
  EXPECT_TRUE(channel.Write(kPageBytes));
  EXPECT_TRUE(channel.Close());
  EXPECT_EQ(ReadFile(file), page + std::string(kPageUtf8));
  EXPECT_EQ(channel.Answer(), "");
}

// Unset, the job goes to `lp` from PATH with the job's title as one word of its own, whatever
// it holds; the spooler's first line of output is the answer, as code page 437.
TEST_F(PrinterChannelTest, TheDefaultIsLpWithTheJobsTitle) {
  const fs::path bin = folder_ / "bin";
  fs::create_directories(bin);
  const fs::path args = folder_ / "args";
  const fs::path job = folder_ / "job";
  FakeLp(bin, "for a in \"$@\"; do echo \"[$a]\"; done >" + args.string() + "\ncat >" +
                  job.string() + "\necho 'request id is PDF-12 (1 file(s))'\necho second line");
  const PathFor path(bin);
  PrinterChannel channel(std::string{});
  channel.NameJob("Kinfolio: name sorted list $(touch x) 'q'");
  EXPECT_TRUE(channel.Write(kPageBytes));
  EXPECT_TRUE(channel.Close());
  EXPECT_EQ(ReadFile(args), "[-t]\n[Kinfolio: name sorted list $(touch x) 'q']\n");
  EXPECT_EQ(ReadFile(job), kPageUtf8);
  EXPECT_EQ(channel.Answer(), "request id is PDF-12 (1 file(s))");
  EXPECT_FALSE(fs::exists("x"));

  // The title belongs to the job it was given for.
  EXPECT_TRUE(channel.Write("next\r\n"));
  EXPECT_TRUE(channel.Close());
  EXPECT_EQ(ReadFile(args), "");
}

// After a failure the answer is the spooler's first line of standard error, else what failed.
TEST_F(PrinterChannelTest, AFailedJobIsAnsweredWithTheReason) {
  const fs::path empty_bin = folder_ / "empty-bin";
  fs::create_directories(empty_bin);
  struct Case {
    std::string name;
    std::string setting;
    std::string answer;
    bool only_empty_bin = false;  // PATH holds nothing else
  };
  const std::vector<Case> cases = {
      {"the spooler's error",
       "|echo >&2; echo 'lp: The printer or class does not exist.' >&2; exit 1",
       "lp: The printer or class does not exist."},
      {"its text in code page 437",
       "|printf '\\tlp: Drucker \302\273B\303\274ro\302\253 \342\202\254 fehlt\\r\\n' >&2; exit 2",
       "lp: Drucker \xAF"
       "B\x81ro\xAE ? fehlt"},
      {"a missing command", "|kinfolio-no-such-spooler -o x",
       "sh: 1: kinfolio-no-such-spooler: not found"},
      {"a command that fails silently", "|false", "the print command exited with status 1"},
      {"a command that reads nothing", "|exec true", "the print command stopped reading the pages"},
      {"no lp on PATH", "", "lp: No such file or directory", true},
      {"a full device", "/dev/full", "/dev/full: No space left on device"},
      {"a folder", folder_.string(), folder_.string() + ": Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PathFor path(empty_bin, c.only_empty_bin);
    PrinterChannel channel(c.setting, kQuickLimits);
    bool failed = false;
    for (int i = 0; i < 20 && !failed; ++i) failed = !channel.Write(std::string(8192, 'p'));
    EXPECT_FALSE(channel.Close());
    EXPECT_EQ(channel.Answer(), c.answer);
  }
}

// A spooler that writes much on both outputs before it reads the job is read while it is fed:
// neither waits on the other, and the answer is the first line.
TEST_F(PrinterChannelTest, ASpoolerThatTalksALotDoesNotHoldTheJob) {
  const fs::path file = folder_ / "talked.txt";
  const auto start = steady_clock::now();
  PrinterChannel channel(Spooler("talker",
                                 "yes 'err line' | head -n 300000 >&2\n"
                                 "yes 'out line' | head -n 300000\n"
                                 "cat >" +
                                     file.string() +
                                     "\n"
                                     "yes 'more' | head -n 300000 >&2"));
  const std::string page(200000, 'x');
  EXPECT_TRUE(channel.Write(page));
  EXPECT_TRUE(channel.Close());
  EXPECT_EQ(ReadFile(file), page);
  EXPECT_EQ(channel.Answer(), "out line");
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(10));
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
