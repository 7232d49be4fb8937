#include "platform/printer_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <utility>

#include "platform/environment.h"
#include "platform/record_file.h"
#include "platform/signals.h"
#include "platform/write_all.h"
#include "text/cp437.h"

extern char** environ;

namespace kinfolio::platform {

namespace {

constexpr std::string_view kDefaultSpooler = "lp";
// How a command of the user's own setting is called in the reasons of a failure.
constexpr std::string_view kCommandName = "the print command";
// Pause between looks at a spooler that is finishing.
constexpr int kReapPollMilliseconds = 5;
// How much of each of the spooler's outputs is kept (its first line is what is shown), and how
// much is read at one look, so that a spooler that writes without end cannot hold the channel.
constexpr std::size_t kKeptOutputBytes = 4096;
constexpr int kChunksPerLook = 16;

using SteadyClock = std::chrono::steady_clock;

int MillisecondsLeft(SteadyClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

std::string ErrorText(int error) {
  return std::system_category().message(error);
}

std::string Seconds(int milliseconds) {
  return std::to_string((milliseconds + 999) / 1000) + " s";
}

void CloseQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void SetNonBlocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The pages' code page 437 bytes as UTF-8: every byte as its glyph (frames and symbols too), but
// the line ends and the form feed, which a spooler reads as such.
std::string PagesAsUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (const char c : bytes) {
    if (c == '\r' || c == '\n' || c == '\f') {
      out += c;
    } else {
      AppendUtf8(out, kCp437Unicode[static_cast<std::uint8_t>(c)]);
    }
  }
  return out;
}

// Takes one UTF-8 character from the front of `text`; nothing for a byte that starts no valid one
// (the byte is taken).
std::optional<char32_t> TakeUtf8(std::string_view& text) {
  const auto lead = static_cast<std::uint8_t>(text.front());
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    length = 1;
    cp = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0FU;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07U;
  }
  bool valid = length > 0 && length <= text.size();
  for (std::size_t i = 1; valid && i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[i]);
    valid = (next & 0xC0U) == 0x80U;
    cp = (cp << 6U) | (next & 0x3FU);
  }
  if (valid && ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                (cp >= 0xD800 && cp <= 0xDFFF))) {
    valid = false;
  }
  text.remove_prefix(valid ? length : 1);
  if (!valid) return std::nullopt;
  return cp;
}

// The first line of `output` that holds more than blanks, as code page 437 for the screen: a
// character the code page lacks, or a byte that is no UTF-8, is "?", a control character a blank.
std::string FirstLine(std::string_view output) {
  std::string_view line;
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    line = output.substr(0, end);
    if (line.find_first_not_of(" \t\r") != std::string_view::npos) break;
    line = {};
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
  }
  std::string text;
  while (!line.empty()) {
    const std::optional<char32_t> cp = TakeUtf8(line);
    if (!cp) {
      text += '?';
    } else if (*cp < 0x20 || *cp == 0x7F) {
      text += ' ';
    } else {
      const std::optional<std::uint8_t> byte = Cp437FromUnicode(*cp);
      text += byte ? static_cast<char>(*byte) : '?';
    }
  }
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Starts `program` with `args` (null-ended), its standard input, output and error on `ends`,
// nothing else of this program open in it and the signals this program ignores back at their
// defaults. Returns 0, or the error of posix_spawnp.
int SpawnSpooler(const std::string& program, std::vector<char*>& args,
                 const std::array<int, 3>& ends, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[2], STDERR_FILENO);
  // Nothing else of this program, such as the locked data file, goes to the spooler.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const int error =
      ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

}  // namespace

PrinterChannel::PrinterChannel(std::optional<std::string> setting, PrinterLimits limits,
                               EndWatch watch)
    : setting_(std::move(setting)), limits_(limits), watch_(std::move(watch)) {}

// At the end of the program a job still open only loses its input: the spooler sees the end of
// it, and the program does not wait for the spooler.
PrinterChannel::~PrinterChannel() {
  CloseQuietly(fd_);
  CloseQuietly(out_fd_);
  CloseQuietly(err_fd_);
}

void PrinterChannel::NameJob(std::string_view title) {
  title_ = title;
}

bool PrinterChannel::Write(std::string_view bytes) {
  if (!open_) {
    open_ = true;
    failed_ = !Open();
  }
  if (failed_) return false;
  // Non-blocking: a printer that takes no more data is waited for, but not for ever.
  const WriteRules rules{.yield_to_end = true,
                         .stall_milliseconds = limits_.stall_milliseconds,
                         .wait_for_room = [this](int fd, int milliseconds) {
                           return Pause(fd, POLLOUT, milliseconds);
                         }};
  const std::string text = raw_ ? std::string() : PagesAsUtf8(bytes);
  errno = 0;
  if (!WriteAll(fd_, raw_ ? bytes : std::string_view(text), rules)) {
    const int error = errno;
    failed_ = true;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      Fail(name_ + " took nothing for " + Seconds(limits_.stall_milliseconds));
    } else if (error != EPIPE && error != 0) {
      // A spooler that stopped reading says more by its exit, seen at Close.
      Fail(name_ + ": " + ErrorText(error));
    }
  }
  return !failed_;
}

bool PrinterChannel::Close() {
  answer_.clear();
  if (open_) {
    CloseQuietly(fd_);
    if (child_ > 0 && !EndCommand()) failed_ = true;
    child_ = -1;
    // What the spooler said to the end of it; a helper of its that still runs is not waited for.
    ReadSpoolerOutput();
    CloseQuietly(out_fd_);
    CloseQuietly(err_fd_);
    if (failed_ && reason_.empty()) Fail(name_ + " stopped reading the pages");
    answer_ = failed_ ? FirstLine(err_) : FirstLine(out_);
    if (failed_ && answer_.empty()) answer_ = FirstLine(reason_);
  }
  const bool printed = !failed_;
  open_ = false;
  failed_ = false;
  raw_ = false;
  title_.clear();
  out_.clear();
  err_.clear();
  reason_.clear();
  return printed;
}

std::string PrinterChannel::Answer() const {
  return answer_;
}

void PrinterChannel::Fail(std::string reason) {
  failed_ = true;
  if (reason_.empty()) reason_ = std::move(reason);
}

bool PrinterChannel::Open() {
  std::string setting = setting_ ? *setting_ : EnvironmentValue("KINFOLIO_PRINTER");
  if (setting.empty()) {
    // The title is a word of its own: nothing of it is read by a shell.
    std::vector<std::string> argv{std::string(kDefaultSpooler)};
    if (!title_.empty()) {
      argv.emplace_back("-t");
      argv.push_back(title_);
    }
    return StartCommand(argv.front(), argv, std::string(kDefaultSpooler));
  }
  if (setting.front() == '|') {
    const std::string command = setting.substr(1);
    if (command.find_first_not_of(" \t") == std::string::npos) {
      Fail("no print command after |");
      return false;
    }
    // The user's own setting, run as mail readers run their print command.
    return StartCommand("/bin/sh", {"sh", "-c", command}, std::string(kCommandName));
  }
  return OpenPath(setting);
}

bool PrinterChannel::OpenPath(const std::string& path) {
  name_ = path;
  // Non-blocking, so that a FIFO without a reader is refused (ENXIO) instead of waiting, and a
  // device that takes no more data is given up after a bounded wait. A folder fails (EISDIR).
  fd_ =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd_ < 0) {
    Fail(path + ": " + ErrorText(errno));
    return false;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
    Fail(path + ": " + ErrorText(S_ISDIR(info.st_mode) ? EISDIR : errno));
    CloseQuietly(fd_);
    return false;
  }
  // The data file itself, under any name (a link, /proc/self/fd/N), is no printer.
  if (IsOpenRecordFile(fd_)) {
    Fail(path + ": the book's own data file");
    CloseQuietly(fd_);
    return false;
  }
  // A printer port expects its own code page; everything else is read as UTF-8 text.
  raw_ = S_ISCHR(info.st_mode);
  return true;
}

bool PrinterChannel::StartCommand(const std::string& program, const std::vector<std::string>& argv,
                                  std::string name) {
  name_ = std::move(name);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
  args.push_back(nullptr);

  // The job goes in through the first pipe; the spooler's answer and its errors come back.
  std::array<int, 2> input{-1, -1};
  std::array<int, 2> output{-1, -1};
  std::array<int, 2> errors{-1, -1};
  const auto close_all = [&] {
    for (std::array<int, 2>* ends : {&input, &output, &errors}) {
      CloseQuietly((*ends)[0]);
      CloseQuietly((*ends)[1]);
    }
  };
  if (::pipe2(input.data(), O_CLOEXEC) != 0 || ::pipe2(output.data(), O_CLOEXEC) != 0 ||
      ::pipe2(errors.data(), O_CLOEXEC) != 0) {
    Fail(name_ + ": " + ErrorText(errno));
    close_all();
    return false;
  }

  pid_t pid = -1;
  const int error = SpawnSpooler(program, args, {input[0], output[1], errors[1]}, pid);
  CloseQuietly(input[0]);
  CloseQuietly(output[1]);
  CloseQuietly(errors[1]);
  if (error != 0) {
    Fail(program + ": " + ErrorText(error));
    close_all();
    return false;
  }
  child_ = pid;
  fd_ = std::exchange(input[1], -1);
  out_fd_ = std::exchange(output[0], -1);
  err_fd_ = std::exchange(errors[0], -1);
  for (const int fd : {fd_, out_fd_, err_fd_}) SetNonBlocking(fd);
  return true;
}

void PrinterChannel::ReadSpoolerOutput() {
  for (auto [fd, kept] : {std::pair{&out_fd_, &out_}, std::pair{&err_fd_, &err_}}) {
    std::array<char, 4096> chunk{};
    for (int looks = 0; *fd >= 0 && looks < kChunksPerLook; ++looks) {
      const ssize_t n = ::read(*fd, chunk.data(), chunk.size());
      if (n > 0) {
        const std::size_t room = kKeptOutputBytes - std::min(kKeptOutputBytes, kept->size());
        kept->append(chunk.data(), std::min(room, static_cast<std::size_t>(n)));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        break;
      } else {
        CloseQuietly(*fd);  // the end of it, or an error
      }
    }
  }
}

bool PrinterChannel::Pause(int fd, short events, int milliseconds) {
  if (end_asked_) return false;
  std::array<pollfd, 4> waits{pollfd{fd, events, 0}, pollfd{watch_.fd, POLLIN, 0},
                              pollfd{out_fd_, POLLIN, 0}, pollfd{err_fd_, POLLIN, 0}};
  const int ready = ::poll(waits.data(), waits.size(), milliseconds);
  if (ready < 0 && errno != EINTR) return false;
  if (EndRequested()) return false;
  // A spooler that writes while it is fed is read, so that it never waits on this program.
  if (ready > 0 && (waits[2].revents != 0 || waits[3].revents != 0)) ReadSpoolerOutput();
  const short input = waits[1].revents;
  if (ready > 0 && input != 0) {
    // Once asked, every later wait of the channel ends at once too.
    if (watch_.asked && watch_.asked()) {
      end_asked_ = true;
      return false;
    }
    // A hung-up input cannot be waited on: it would wake every poll.
    if ((input & (POLLHUP | POLLERR | POLLNVAL)) != 0) return false;
  }
  return true;
}

// Waits for the spooler to end after its input was closed; true when it exited with status 0.
// One that is still running after the bound is killed and counts as a failure.
bool PrinterChannel::EndCommand() {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(limits_.exit_milliseconds);
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(child_, &status, WNOHANG);
    if (done == child_) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
      if (WIFEXITED(status)) {
        Fail(name_ + " exited with status " + std::to_string(WEXITSTATUS(status)));
      } else if (WIFSIGNALED(status)) {
        Fail(name_ + " was ended by signal " + std::to_string(WTERMSIG(status)));
      }
      return false;
    }
    if (done < 0 && errno != EINTR) return false;
    if (MillisecondsLeft(deadline) == 0) break;
    // The run is to end: the spooler is left to finish its job on its own.
    if (!Pause(-1, 0, kReapPollMilliseconds)) return false;
  }
  Fail(name_ + " was still running " + Seconds(limits_.exit_milliseconds) + " after the job");
  ::kill(child_, SIGKILL);
  int status = 0;
  while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  return false;
}

void InstallRealPrinter(EndWatch watch) {
  static PrinterChannel channel(std::nullopt, {}, std::move(watch));
  Sys().printer = &channel;
}

}  // namespace kinfolio::platform
