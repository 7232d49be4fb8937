#include "platform/printer_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/environment.h"
#include "platform/record_file.h"
#include "platform/signals.h"
#include "platform/write_all.h"

extern char** environ;

namespace kinfolio::platform {

namespace {

constexpr std::string_view kDefaultSetting = "|lp";
// Pause between looks at a spooler that is finishing.
constexpr int kReapPollMilliseconds = 5;

using SteadyClock = std::chrono::steady_clock;

int MillisecondsLeft(SteadyClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The command's words, split on blanks and tabs.
std::vector<std::string> SplitWords(std::string_view command) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < command.size()) {
    while (i < command.size() && (command[i] == ' ' || command[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < command.size() && command[i] != ' ' && command[i] != '\t') ++i;
    if (i > start) words.emplace_back(command.substr(start, i - start));
  }
  return words;
}

void CloseQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

PrinterChannel::PrinterChannel(std::optional<std::string> setting, PrinterLimits limits,
                               EndWatch watch)
    : setting_(std::move(setting)), limits_(limits), watch_(std::move(watch)) {}

// At the end of the program a job still open only loses its input: the spooler sees the end of
// it, and the program does not wait for the spooler.
PrinterChannel::~PrinterChannel() {
  CloseQuietly(fd_);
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
  if (fd_ < 0 || !WriteAll(fd_, bytes, rules)) failed_ = true;
  return !failed_;
}

bool PrinterChannel::Close() {
  if (!open_) return true;
  CloseQuietly(fd_);
  if (child_ > 0 && !EndCommand()) failed_ = true;
  child_ = -1;
  open_ = false;
  const bool printed = !failed_;
  failed_ = false;
  return printed;
}

bool PrinterChannel::Open() {
  std::string setting = setting_ ? *setting_ : EnvironmentValue("KINFOLIO_PRINTER");
  if (setting.empty()) setting = kDefaultSetting;
  if (setting.front() == '|') return StartCommand(std::string_view(setting).substr(1));
  return OpenPath(setting);
}

bool PrinterChannel::OpenPath(const std::string& path) {
  // Non-blocking, so that a FIFO without a reader is refused (ENXIO) instead of waiting, and a
  // device that takes no more data is given up after a bounded wait. A folder fails (EISDIR).
  fd_ =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd_ < 0) return false;
  struct stat info {};
  // The data file itself, under any name (a link, /proc/self/fd/N), is no printer.
  if (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode) || IsOpenRecordFile(fd_)) {
    CloseQuietly(fd_);
    return false;
  }
  return true;
}

bool PrinterChannel::StartCommand(std::string_view command) {
  const std::vector<std::string> words = SplitWords(command);
  if (words.empty()) return false;
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  int pipe_ends[2] = {-1, -1};
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return false;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Nothing else of this program, such as the locked data file, goes to the spooler.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  // The spooler starts with the signals this program ignores back at their defaults.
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

  pid_t pid = -1;
  const int error = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_ends[0]);
  if (error != 0) {
    ::close(pipe_ends[1]);
    return false;
  }
  child_ = pid;
  fd_ = pipe_ends[1];
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  return true;
}

bool PrinterChannel::Pause(int fd, short events, int milliseconds) {
  if (end_asked_) return false;
  std::array<pollfd, 2> waits{pollfd{fd, events, 0}, pollfd{watch_.fd, POLLIN, 0}};
  const int ready = ::poll(waits.data(), waits.size(), milliseconds);
  if (ready < 0 && errno != EINTR) return false;
  if (EndRequested()) return false;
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
    if (done == child_) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0 && errno != EINTR) return false;
    if (MillisecondsLeft(deadline) == 0) break;
    // The run is to end: the spooler is left to finish its job on its own.
    if (!Pause(-1, 0, kReapPollMilliseconds)) return false;
  }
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
