#include "platform/signals.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>

namespace kinfolio::platform {

namespace {

volatile std::sig_atomic_t end_requested = 0;
volatile std::sig_atomic_t end_signal = 0;
volatile std::sig_atomic_t terminal_gone = 0;
volatile std::sig_atomic_t continued = 0;

// What an end signal does after it is noted: nothing more (kNoteOnly), or it ends the process
// from the handler, with 128 + its number (kEndWithSignal) or with end_status (kEndWithStatus).
enum : std::sig_atomic_t { kNoteOnly, kEndWithSignal, kEndWithStatus };
volatile std::sig_atomic_t end_action = kNoteOnly;
volatile std::sig_atomic_t end_status = 0;

// What the crash handler gives back; written only while rescue_armed is 0.
volatile std::sig_atomic_t rescue_armed = 0;
termios rescue_settings{};
std::array<char, 256> rescue_escapes{};
std::size_t rescue_length = 0;

// The crash handler runs here, so that a stack overflow can still be handled.
alignas(16) std::array<char, 64 * 1024> crash_stack{};

constexpr std::array kEndSignals = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

extern "C" void OnEndSignal(int signal_number) {
  end_requested = 1;
  end_signal = signal_number;
  if (signal_number == SIGHUP) terminal_gone = 1;
  if (end_action == kEndWithSignal) _exit(128 + signal_number);
  if (end_action == kEndWithStatus) _exit(end_status);
}

extern "C" void OnContinueSignal(int /*signal_number*/) {
  continued = 1;
}

// Only async-signal-safe calls: tcsetattr, write, sigaction, raise.
extern "C" void OnCrashSignal(int signal_number) {
  if (rescue_armed != 0) {
    rescue_armed = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &rescue_settings);
    std::size_t done = 0;
    while (done < rescue_length) {
      const ssize_t n = write(STDOUT_FILENO, rescue_escapes.data() + done, rescue_length - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  raise(signal_number);
}

void Install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  Install(SIGPIPE, SIG_IGN, 0);
  Install(SIGXFSZ, SIG_IGN, 0);
  InstallEndSignalHandlers();
  stack_t stack{};
  stack.ss_sp = crash_stack.data();
  stack.ss_size = crash_stack.size();
  sigaltstack(&stack, nullptr);
  for (const int signal_number : kCrashSignals) {
    Install(signal_number, OnCrashSignal, SA_ONSTACK | SA_NODEFER | SA_RESETHAND);
  }
}

void InstallEndSignalHandlers() {
  // No SA_RESTART: a waiting read returns with EINTR at once.
  for (const int signal_number : kEndSignals) Install(signal_number, OnEndSignal, 0);
}

void NoteEndSignals() {
  end_action = kNoteOnly;
}

void EndAtOnceOnSignal() {
  end_action = kEndWithSignal;
}

void EndAtOnceOnSignal(ExitStatus status) {
  end_status = static_cast<std::sig_atomic_t>(status);
  end_action = kEndWithStatus;
}

bool EndsAtOnceOnSignal() {
  return end_action != kNoteOnly;
}

bool EndRequested() {
  return end_requested != 0;
}

int EndSignal() {
  return end_signal;
}

KeyWaitSignals::KeyWaitSignals() {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGCONT);
  for (const int signal_number : kEndSignals) sigaddset(&held, signal_number);
  sigprocmask(SIG_BLOCK, &held, &saved_mask_);
  continued = 0;
  struct sigaction action {};
  action.sa_handler = OnContinueSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the wait returns at once
  sigaction(SIGCONT, &action, &saved_continue_);
}

KeyWaitSignals::~KeyWaitSignals() {
  sigaction(SIGCONT, &saved_continue_, nullptr);
  // A signal held back since the last wait is delivered here.
  sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
}

bool KeyWaitSignals::Continued() {
  if (continued == 0) return false;
  continued = 0;
  return true;
}

bool KeyWaitSignals::WaitForInput(int fd) {
  pollfd input{fd, POLLIN, 0};
  // The signals held back are let through only for the length of the wait.
  return ppoll(&input, 1, nullptr, &saved_mask_) > 0;
}

bool TerminalGone() {
  return terminal_gone != 0;
}

void MarkTerminalGone() {
  terminal_gone = 1;
}

void ArmTerminalRescue(const termios& settings, std::string_view escapes) {
  rescue_armed = 0;
  rescue_settings = settings;
  rescue_length = std::min(escapes.size(), rescue_escapes.size());
  std::copy_n(escapes.begin(), rescue_length, rescue_escapes.begin());
  rescue_armed = 1;
}

void DisarmTerminalRescue() {
  rescue_armed = 0;
}

}  // namespace kinfolio::platform
