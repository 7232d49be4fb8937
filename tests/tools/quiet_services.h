#pragma once
// A platform on which nothing happens, for the tools: no keys (the terminal is gone at the first
// read), no sound, a fixed day, line output dropped, a printer that does not respond, a screen
// terminal that starts and shows nothing, and an end that exits. A tool installs the set and
// then puts in its own parts where it needs them.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/screen_buffer.h"
#include "platform/services.h"

namespace kinfolio::tools {

class QuietKeyboard : public platform::Keyboard {
 public:
  platform::KeyByte ReadByte() override { return {platform::ReadStatus::kGone, 0}; }
  bool KeyWaiting() override { return false; }
  platform::ReadStatus WaitForKey() override { return platform::ReadStatus::kGone; }
};

class QuietSpeaker : public platform::Speaker {
 public:
  void Play(std::span<const platform::Tone>) override {}
};

class FixedClock : public platform::Clock {
 public:
  platform::Date Today() override { return today; }
  platform::Date today{2026, 6, 15, 1};
};

class QuietLineConsole : public platform::LineConsole {
 public:
  void Write(std::string_view) override {}
  void WriteError(std::string_view) override {}
  bool WriteData(std::string_view) override { return true; }
  void SetColours(int, int) override {}
  void ResetColours() override {}
  bool CanPause() override { return false; }
  platform::KeyByte ReadPauseKey() override { return {platform::ReadStatus::kGone, 0}; }
};

class NoPrinter : public platform::Printer {
 public:
  void NameJob(std::string_view) override {}
  bool Write(std::string_view) override { return false; }
  bool Close() override { return false; }
  std::string Answer() const override { return {}; }
};

class QuietTerminal : public platform::ScreenTerminal {
 public:
  std::optional<std::string> Start() override { return std::nullopt; }
  void Present() override {}
  void Stop() override {}
};

class ExitTerminator : public platform::Terminator {
 public:
  [[noreturn]] void Finish(platform::ExitStatus status) override {
    std::fflush(nullptr);
    std::exit(static_cast<int>(status));
  }
};

class NoEnvironment : public platform::Environment {
 public:
  std::string Value(std::string_view) override { return {}; }
};

struct QuietServices {
  // Makes every part of this set Sys().
  void Install() {
    platform::Sys() = {&screen,  &keyboard, &speaker,    &clock,      &line,
                       &printer, &terminal, &terminator, &environment};
  }

  platform::ScreenBuffer screen;
  QuietKeyboard keyboard;
  QuietSpeaker speaker;
  FixedClock clock;
  QuietLineConsole line;
  NoPrinter printer;
  QuietTerminal terminal;
  ExitTerminator terminator;
  NoEnvironment environment;
};

}  // namespace kinfolio::tools
