#pragma once
// The printer of a Linux machine: a device or file path, or a spooler command fed through a pipe.
//
// The setting (KINFOLIO_PRINTER) is either a path, appended to (created 0600 when missing), or
// "|command", run with /bin/sh -c with the job on its standard input. Unset or empty means
// `lp -t <job title>`, started without a shell. A character device (a printer port) gets the
// pages' code page 437 bytes as they are; a spooler and any other file get them as UTF-8, line
// ends and form feeds kept. A path that leads to the open data file is refused. The channel opens
// at the first Write of a job and ends the job at Close, where a spooler's exit status is seen. A
// spooler's standard output and error are read through pipes while the channel waits on it, at
// most a few kilobytes of each kept, so that its answer can be shown. A write that waits for the
// printer and the wait for a spooler's exit end at once when the run is to end, as failures of the
// job.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

  void NameJob(std::string_view title) override;
  [[nodiscard]] bool Write(std::string_view bytes) override;
  [[nodiscard]] bool Close() override;
  [[nodiscard]] std::string Answer() const override;

 private:
  bool Open();
  bool OpenPath(const std::string& path);
  // Starts `program` (looked up on PATH unless it holds a slash) with `argv` and the job on its
  // standard input; `name` is how the reasons of a failure call it.
  bool StartCommand(const std::string& program, const std::vector<std::string>& argv,
                    std::string name);
  bool EndCommand();
  // Waits up to `milliseconds` for `events` on `fd` (-1: for nothing but the time), reading what
  // the spooler says meanwhile; false when the wait failed or the run is to end.
  bool Pause(int fd, short events, int milliseconds);
  // Reads what the spooler has written so far, without waiting.
  void ReadSpoolerOutput();
  // Notes why the job failed, unless an earlier reason stands.
  void Fail(std::string reason);

  std::optional<std::string> setting_;
  PrinterLimits limits_;
  EndWatch watch_;
  std::string title_;
  int fd_ = -1;
  bool raw_ = false;  // a character device: the bytes go as they are
  pid_t child_ = -1;
  std::string name_;  // the printer as the reasons of a failure call it
  // The read ends of the spooler's standard output and error, and the start of what came there.
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
  std::string reason_;  // why the job failed, in the channel's own words
  std::string answer_;  // Answer(): the word on the job that Close ended
  bool open_ = false;
  bool failed_ = false;
  bool end_asked_ = false;  // the watch said the run is to end
};

// Makes the real printer channel Sys().printer.
void InstallRealPrinter(EndWatch watch);

}  // namespace kinfolio::platform
