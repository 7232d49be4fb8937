#pragma once
// The platform services the program runs on, each behind a narrow interface. The real ones
// (terminal, POSIX) are installed by main; tests install fakes. Nothing above src/platform calls
// ncurses, POSIX or std::chrono directly: it goes through Sys(), the files (record_file.h,
// replace_file.h, whole_file.h), the program's end (program_end.h) or the end signals
// (signals.h); docs/architecture.md says which.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/screen_buffer.h"

namespace kinfolio::platform {

// Outcome of a blocking key read.
enum class ReadStatus {
  kByte,   // a byte was read
  kAbort,  // the user asked to end the run (a signal such as SIGTERM or SIGHUP)
  kGone,   // the terminal is gone (end of input or an I/O error); no further read can succeed
};

struct KeyByte {
  ReadStatus status = ReadStatus::kByte;
  std::uint8_t byte = 0;
  int signal = 0;  // with kAbort: the number of the signal that asked for the end, 0 if unknown
};

// The keyboard as the PC BIOS delivers it: one byte per read, an extended key arriving as a
// zero byte followed by its scan code.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Blocks until a byte is there. The screen is presented to the terminal before any wait;
  // keys already typed (a paste) are read without presenting it between them.
  virtual KeyByte ReadByte() = 0;
  // True when a byte can be read without waiting. Never waits; presents the screen when no
  // byte is there.
  virtual bool KeyWaiting() = 0;
  // Blocks until KeyWaiting() would be true (or the terminal is gone / an abort is asked for),
  // without consuming anything. Used where a loop would otherwise spin on KeyWaiting().
  virtual ReadStatus WaitForKey() = 0;
};

struct Tone {
  int hertz = 0;
  int milliseconds = 0;
  friend bool operator==(const Tone&, const Tone&) = default;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Sounds the tones one after the other and returns when they are over.
  virtual void Play(std::span<const Tone> tones) = 0;
};

struct Date {
  int year = 1970;
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int weekday = 4;  // 0 is Sunday
  friend bool operator==(const Date&, const Date&) = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date Today() = 0;
};

// Line output of the start-up, the usage text, FatalExit and the birthday report: a stream of
// lines on standard output (and standard error), with colours only on a terminal. Standard output
// may be held back until a pause, a write to standard error or of data, or Flush.
class LineConsole {
 public:
  virtual ~LineConsole() = default;
  // CP437 bytes to standard output.
  virtual void Write(std::string_view bytes) = 0;
  // Messages to standard error; their bytes from 128 up (file names, arguments) are the user's
  // own and are passed on unchanged.
  virtual void WriteError(std::string_view bytes) = 0;
  // Bytes to standard output exactly as given (an exported file); false when they could not all
  // be written.
  virtual bool WriteData(std::string_view bytes) = 0;
  // PC colours 0..15 on 0..7; shown only where colours are on.
  virtual void SetColours(int foreground, int background) = 0;
  // Back to the start-up colours (the terminal's own defaults).
  virtual void ResetColours() = 0;
  // True when both standard input and standard output are terminals, so a pause can be made.
  virtual bool CanPause() = 0;
  // Reads one key for the pause, raw and without echo; what is held goes out first.
  virtual KeyByte ReadPauseKey() = 0;
  // Writes what is held for standard output (at the program's end, and before another writer
  // such as the bell).
  virtual void Flush() {}
};

// Where printed pages go: code page 437 text, each line ended by CR LF and each page by a form
// feed, which the printer passes on in the character set its destination reads. Opened at the
// first write.
class Printer {
 public:
  virtual ~Printer() = default;
  // The title of the next job, for a spooler's queue; kept until Close ends the job.
  virtual void NameJob(std::string_view title) = 0;
  // Sends the bytes; false on failure (the printer is not responding).
  [[nodiscard]] virtual bool Write(std::string_view bytes) = 0;
  // Ends the job that the writes since the last Close made (a spooler prints it now); false on
  // failure, also when a write of the job failed. The next Write opens the printer again.
  [[nodiscard]] virtual bool Close() = 0;
  // The printer's own word on the job that Close ended, one line of code page 437 text without
  // control characters: after a failure the first line that the spooler wrote on its standard
  // error (else what failed), after a success the first line of its standard output (a request
  // id); empty when there is nothing to say.
  [[nodiscard]] virtual std::string Answer() const = 0;
};

// The full-screen terminal of interactive mode: presents the ScreenBuffer.
class ScreenTerminal {
 public:
  virtual ~ScreenTerminal() = default;
  // Takes the terminal (raw mode, alternate screen). On failure returns one line saying why,
  // and the terminal is left as it was.
  virtual std::optional<std::string> Start() = 0;
  // Copies the buffer to the terminal.
  virtual void Present() = 0;
  // Gives the terminal back as it was. Safe to call more than once or without Start.
  virtual void Stop() = 0;
};

// What the exit status of the process tells the shell that started it.
enum class ExitStatus : std::uint8_t {
  kSuccess = 0,    // a normal end, also a user's abort or a signal after which the book was saved
  kError = 1,      // a data file or setting error, or a failed save
  kUsage = 2,      // the command line was refused
  kTryLater = 75,  // an import or a sync found the book held by another run (EX_TEMPFAIL)
  kInterrupted = 130,  // Ctrl-C where nothing was to be saved: as for SIGINT (128 + 2)
};

// The status of an end by signal `signal_number` where nothing was to be saved: 128 + its
// number, as shells report it; kInterrupted when the signal is not known.
constexpr ExitStatus SignalExitStatus(int signal_number) {
  if (signal_number <= 0 || signal_number >= 128) return ExitStatus::kInterrupted;
  return static_cast<ExitStatus>(128 + signal_number);
}

// The very end of the process.
class Terminator {
 public:
  virtual ~Terminator() = default;
  // Ends the process with this exit status. A test fake throws instead.
  [[noreturn]] virtual void Finish(ExitStatus status) = 0;
};

// The process environment: the settings a user gives the program by name (KINFOLIO).
class Environment {
 public:
  virtual ~Environment() = default;
  // The value of the variable `name`, matched exactly; empty when it is not set.
  virtual std::string Value(std::string_view name) = 0;
};

struct Services {
  ScreenBuffer* screen = nullptr;
  Keyboard* keyboard = nullptr;
  Speaker* speaker = nullptr;
  Clock* clock = nullptr;
  LineConsole* line = nullptr;
  Printer* printer = nullptr;
  ScreenTerminal* terminal = nullptr;
  Terminator* terminator = nullptr;
  Environment* environment = nullptr;
};

// The services in force for this process.
Services& Sys();

// Installs the real services of a Linux terminal (called by main, first of all): standard input,
// output and error that are closed are opened on /dev/null first.
void InstallRealServices();

}  // namespace kinfolio::platform
