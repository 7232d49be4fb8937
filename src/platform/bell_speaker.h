#pragma once
// The speaker of a terminal: the bell for a tone, and a wait for the tone's length.

#include <span>

#include "platform/services.h"

namespace kinfolio::platform {

class ModuleTerminal;

// The bell that stands for the speaker, and the wait that stands for a tone's length.
class Bell {
 public:
  virtual ~Bell() = default;
  // Rings the bell; false when nobody can hear it (no terminal).
  virtual bool Ring() = 0;
  // Waits up to `milliseconds`; a key that arrives, or an end asked for, cuts the wait short.
  // True when the whole time passed.
  virtual bool Wait(int milliseconds) = 0;
  // True while keys come from the screen terminal, so that Keyboard::KeyWaiting means something.
  virtual bool KeysFromTerminal() = 0;
};

// The interactive mode's bell on the screen terminal, else the bell character on standard output
// when it is a terminal, after the line output held before it.
class TerminalBell : public Bell {
 public:
  TerminalBell(ModuleTerminal& terminal, LineConsole& line) : terminal_(terminal), line_(line) {}
  bool Ring() override;
  bool Wait(int milliseconds) override;
  bool KeysFromTerminal() override;

 private:
  ModuleTerminal& terminal_;
  LineConsole& line_;
};

// The speaker as a bell that never holds up keys that are already there. A tone is skipped while
// a key is waiting; a tone whose wait a key cuts short starts a burst (a paste, a key held down),
// and the tones that follow in it wait without ringing until one wait passes in full. A paste of
// refused keys thus rings once and is read as fast as it comes.
class BellSpeaker : public Speaker {
 public:
  BellSpeaker(Bell& bell, Keyboard& keyboard) : bell_(bell), keyboard_(keyboard) {}
  void Play(std::span<const Tone> tones) override;

 private:
  Bell& bell_;
  Keyboard& keyboard_;
  bool in_burst_ = false;
};

}  // namespace kinfolio::platform
