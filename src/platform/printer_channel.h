#pragma once
// The printer of a Linux machine: a device or file path, or a spooler command fed through a pipe.
//
// The setting (KINFOLIO_PRINTER) is either a path, written raw and appended (created 0600 when
// missing), or "|command words", started without a shell with the job on its standard input.
// Unset or empty means "|lp". A path that leads to the open data file is refused. The channel opens
// at the first Write of a job and ends the job at Close, where a spooler's exit status is seen. A
// write that waits for the printer and the wait for a spooler's exit end at once when the run is to
// end, as failures of the job.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace kinfolio::platform {

// How long the channel waits before it calls the printer not responding.
struct PrinterLimits {
  int stall_milliseconds = 30000;  // a write that makes no progress
  int exit_milliseconds = 30000;   // a spooler still running after the end of its input
};

// What ends the channel's waits for a printer or a spooler at once, besides an end asked for by
// a signal: input on `fd` for which `asked` says that the user wants the run to end (the abort
// key, or a terminal that is gone).
struct EndWatch {
  int fd = -1;
  std::function<bool()> asked;
};

class PrinterChannel : public Printer {
 public:
  // With no setting, KINFOLIO_PRINTER is read when a job opens the channel.
  explicit PrinterChannel(std::optional<std::string> setting = std::nullopt,
                          PrinterLimits limits = {}, EndWatch watch = {});
  ~PrinterChannel() override;
  PrinterChannel(const PrinterChannel&) = delete;
  PrinterChannel& operator=(const PrinterChannel&) = delete;

  [[nodiscard]] bool Write(std::string_view bytes) override;
  [[nodiscard]] bool Close() override;

 private:
  bool Open();
  bool OpenPath(const std::string& path);
  bool StartCommand(std::string_view command);
  bool EndCommand();
  // Waits up to `milliseconds` for `events` on `fd` (-1: for nothing but the time); false when
  // the wait failed or the run is to end.
  bool Pause(int fd, short events, int milliseconds);

  std::optional<std::string> setting_;
  PrinterLimits limits_;
  EndWatch watch_;
  int fd_ = -1;
  pid_t child_ = -1;
  bool open_ = false;
  bool failed_ = false;
  bool end_asked_ = false;  // the watch said the run is to end
};

// Makes the real printer channel Sys().printer.
void InstallRealPrinter(EndWatch watch);

}  // namespace kinfolio::platform
