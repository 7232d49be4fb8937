#pragma once
// Test doubles of the platform services and a fixture that installs them into Sys().

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/keys.h"
#include "platform/services.h"

namespace kinfolio::testing {

using platform::Key;

// Thrown by the fake terminator where the real program would end the process.
struct ProgramEnded {};

// Thrown when a scripted keyboard runs out of keys, after failing the test: a test never hangs.
struct KeyScriptExhausted {};

// One step of a key script: typed text or a named key.
using KeyStep = std::variant<std::string_view, Key>;

// The bytes a key script sends: every character of a text, and for a named key its character,
// followed by its scan code when the character is 0.
std::vector<std::uint8_t> KeyBytes(std::initializer_list<KeyStep> steps);

class FakeKeyboard : public platform::Keyboard {
 public:
  // Appends typed characters (each byte is one key) and named keys, in order.
  FakeKeyboard& Type(std::string_view text);
  FakeKeyboard& Press(Key key);
  FakeKeyboard& Script(std::initializer_list<KeyStep> steps);
  // The next read reports the terminal as gone (or an abort request) instead of a byte.
  FakeKeyboard& Gone();
  FakeKeyboard& Abort();

  platform::KeyByte ReadByte() override;
  bool KeyWaiting() override;
  platform::ReadStatus WaitForKey() override;

  std::size_t Remaining() const { return queue_.size(); }
  int Reads() const { return reads_; }

 private:
  std::deque<platform::KeyByte> queue_;
  int reads_ = 0;
};

class FakeSpeaker : public platform::Speaker {
 public:
  void Play(std::span<const platform::Tone> tones) override;
  // Every tone played, in order; Beeps() counts the 220 Hz / 200 ms beeps among them.
  std::vector<platform::Tone> tones;
  int Beeps() const;
};

class FakeClock : public platform::Clock {
 public:
  platform::Date today{2026, 12, 22, 2};
  platform::Date Today() override { return today; }
};

// Records the line output. Colours are kept in the segments.
class FakeLineConsole : public platform::LineConsole {
 public:
  struct Segment {
    int foreground;  // -1 for the start-up colours
    int background;
    std::string text;
  };
  void Write(std::string_view bytes) override;
  void WriteError(std::string_view bytes) override;
  bool WriteData(std::string_view bytes) override {
    out.append(bytes);
    return true;
  }
  void SetColours(int foreground, int background) override;
  void ResetColours() override;
  bool CanPause() override { return can_pause; }
  platform::KeyByte ReadPauseKey() override;

  // Standard output split into lines (without the line breaks).
  std::vector<std::string> OutLines() const;

  std::string out;
  std::string err;
  std::vector<Segment> segments;  // standard output, one segment per colour change
  bool can_pause = false;
  std::deque<std::uint8_t> pause_keys;

 private:
  int foreground_ = -1;
  int background_ = -1;
};

class FakePrinter : public platform::Printer {
 public:
  void NameJob(std::string_view title) override { titles.emplace_back(title); }
  [[nodiscard]] bool Write(std::string_view bytes) override;
  [[nodiscard]] bool Close() override;
  [[nodiscard]] std::string Answer() const override { return answer; }
  std::string bytes;
  // Every title a job was given, in order.
  std::vector<std::string> titles;
  // What Answer() says after a Close.
  std::string answer;
  // Writes from this one on (0-based) fail.
  int fail_from_write = -1;
  int writes = 0;
  // Close reports a failure (a spooler that exits non-zero).
  bool fail_close = false;
  int closes = 0;
};

class FakeScreenTerminal : public platform::ScreenTerminal {
 public:
  std::optional<std::string> Start() override;
  void Present() override { ++presents; }
  void Stop() override { ++stops; }
  std::optional<std::string> start_error;
  int starts = 0;
  int presents = 0;
  int stops = 0;
};

class FakeTerminator : public platform::Terminator {
 public:
  [[noreturn]] void Finish(platform::ExitStatus status) override;
  int finishes = 0;
  platform::ExitStatus status = platform::ExitStatus::kSuccess;  // of the last Finish
};

// The environment of a test: the variables in `values`, and no other.
class FakeEnvironment : public platform::Environment {
 public:
  std::string Value(std::string_view name) override;
  std::map<std::string, std::string, std::less<>> values;
};

// Installs fresh fakes into Sys() for the length of a test and clears the exit handler chain.
class FakeSystem {
 public:
  FakeSystem();
  ~FakeSystem();
  FakeSystem(const FakeSystem&) = delete;
  FakeSystem& operator=(const FakeSystem&) = delete;

  platform::ScreenBuffer screen;
  FakeKeyboard keyboard;
  FakeSpeaker speaker;
  FakeClock clock;
  FakeLineConsole line;
  FakePrinter printer;
  FakeScreenTerminal terminal;
  FakeTerminator terminator;
  FakeEnvironment environment;

 private:
  platform::Services saved_;
};

// Base fixture for tests that run code on the fake platform.
class FakeSystemTest : public ::testing::Test {
 protected:
  FakeSystem sys;
};

}  // namespace kinfolio::testing

// Runs the statement and expects it to end the program.
#define EXPECT_PROGRAM_ENDS(statement) EXPECT_THROW(statement, ::kinfolio::testing::ProgramEnded)
