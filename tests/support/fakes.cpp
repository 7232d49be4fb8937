/*
 * Scripted input and recorded output stand in for the platform services. A test queues keys, the
 * code it runs reads them through Sys(), and what that code writes, plays or prints is kept in
 * public fields for assertions. FakeSystem stores the addresses of its own members in Sys() and
 * puts the earlier services back when destroyed, so it must outlive the code that uses them. An
 * exhausted key script and the end of the program both surface as exceptions that unwind to the
 * test.
 */
#include "support/fakes.h"

#include "platform/program_end.h"

namespace kinfolio::testing {

std::vector<std::uint8_t> KeyBytes(std::initializer_list<KeyStep> steps) {
  std::vector<std::uint8_t> bytes;
  for (const KeyStep& step : steps) {
    if (const auto* text = std::get_if<std::string_view>(&step)) {
      for (const char c : *text) bytes.push_back(static_cast<std::uint8_t>(c));
    } else {
      const platform::KeyPair pair = platform::PairOf(std::get<Key>(step));
      bytes.push_back(pair.ch);
      // One named key can therefore fill two queue entries, and Remaining() counts both.
      if (pair.ch == 0) bytes.push_back(pair.scan);
    }
  }
  return bytes;
}

FakeKeyboard& FakeKeyboard::Type(std::string_view text) {
  return Script({text});
}

FakeKeyboard& FakeKeyboard::Press(Key key) {
  return Script({key});
}

FakeKeyboard& FakeKeyboard::Script(std::initializer_list<KeyStep> steps) {
  for (const std::uint8_t byte : KeyBytes(steps))
    queue_.push_back({platform::ReadStatus::kByte, byte});
  return *this;
}

FakeKeyboard& FakeKeyboard::Gone() {
  queue_.push_back({platform::ReadStatus::kGone, 0});
  return *this;
}

FakeKeyboard& FakeKeyboard::Abort() {
  queue_.push_back({platform::ReadStatus::kAbort, 0});
  return *this;
}

platform::KeyByte FakeKeyboard::ReadByte() {
  // Counted before the queue is checked, so a read that finds the script empty counts too.
  ++reads_;
  if (queue_.empty()) {
    ADD_FAILURE() << "the key script ran out: the code waited for a key that the test did not type";
    throw KeyScriptExhausted{};
  }
  const platform::KeyByte next = queue_.front();
  queue_.pop_front();
  return next;
}

bool FakeKeyboard::KeyWaiting() {
  // A gone or abort entry at the front is no key; it stays queued for the next read or wait.
  return !queue_.empty() && queue_.front().status == platform::ReadStatus::kByte;
}

platform::ReadStatus FakeKeyboard::WaitForKey() {
  if (queue_.empty()) {
    ADD_FAILURE() << "the key script ran out while the code waited for a key";
    throw KeyScriptExhausted{};
  }
  const platform::ReadStatus status = queue_.front().status;
  // A key byte stays queued for the ReadByte that follows, whereas gone and abort are used up here
  // because the returned status already delivers them.
  if (status != platform::ReadStatus::kByte) queue_.pop_front();
  return status;
}

void FakeSpeaker::Play(std::span<const platform::Tone> played) {
  tones.insert(tones.end(), played.begin(), played.end());
}

int FakeSpeaker::Beeps() const {
  int count = 0;
  for (const platform::Tone& tone : tones) count += tone == platform::Tone{220, 200} ? 1 : 0;
  return count;
}

void FakeLineConsole::Write(std::string_view bytes) {
  out.append(bytes);
  // The colours are compared at the write, not when they are set, so a colour change with no text
  // after it leaves no segment, and "a" then "b" in equal colours become one segment "ab".
  if (segments.empty() || segments.back().foreground != foreground_ ||
      segments.back().background != background_) {
    segments.push_back({foreground_, background_, {}});
  }
  segments.back().text.append(bytes);
}

void FakeLineConsole::WriteError(std::string_view bytes) {
  err.append(bytes);
}

void FakeLineConsole::SetColours(int foreground, int background) {
  foreground_ = foreground;
  background_ = background;
}

void FakeLineConsole::ResetColours() {
  foreground_ = -1;
  background_ = -1;
}

platform::KeyByte FakeLineConsole::ReadPauseKey() {
  if (pause_keys.empty()) {
    ADD_FAILURE() << "the report paused for a key that the test did not type";
    throw KeyScriptExhausted{};
  }
  const std::uint8_t key = pause_keys.front();
  pause_keys.pop_front();
  return {platform::ReadStatus::kByte, key};
}

std::vector<std::string> FakeLineConsole::OutLines() const {
  std::vector<std::string> lines;
  std::string current;
  for (const char c : out) {
    if (c == '\n') {
      lines.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // Text after the last line break still forms a line, but a closing break adds no empty one:
  // "a\n\nb" gives "a", "", "b", and "a\n" gives just "a".
  if (!current.empty()) lines.push_back(current);
  return lines;
}

bool FakePrinter::Write(std::string_view data) {
  // Compared before this write is counted: with fail_from_write at 2, writes 0 and 1 succeed and
  // later ones fail. A failed write still counts but adds no bytes.
  const bool fail = fail_from_write >= 0 && writes >= fail_from_write;
  ++writes;
  if (fail) return false;
  bytes.append(data);
  return true;
}

bool FakePrinter::Close() {
  ++closes;
  return !fail_close;
}

std::optional<std::string> FakeScreenTerminal::Start() {
  ++starts;
  return start_error;
}

void FakeTerminator::Finish(platform::ExitStatus status) {
  ++finishes;
  this->status = status;
  // Finish must not return, so the throw comes last, after the count and status a test may check.
  throw ProgramEnded{};
}

std::string FakeEnvironment::Value(std::string_view name) {
  const auto found = values.find(name);
  return found == values.end() ? std::string() : found->second;
}

// saved_ is initialised before the body overwrites Sys(), so it holds the services that the
// destructor restores.
FakeSystem::FakeSystem() : saved_(platform::Sys()) {
  platform::Sys() = platform::Services{&screen,  &keyboard, &speaker,    &clock,      &line,
                                       &printer, &terminal, &terminator, &environment};
  platform::ResetExitHandlers();
}

FakeSystem::~FakeSystem() {
  platform::ResetExitHandlers();
  platform::Sys() = saved_;
}

}  // namespace kinfolio::testing
