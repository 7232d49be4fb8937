#pragma once
// The screen terminal and keyboard of the interactive mode, from the curses module
// (src/platform/curses), which is loaded when the interactive mode first takes the terminal: the
// birthday report never loads curses.

#include <optional>
#include <string>

#include "platform/services.h"

namespace kinfolio::platform {

struct CursesModule;

class ModuleTerminal : public ScreenTerminal {
 public:
  // Loads the module the first time; says why when it cannot be loaded.
  std::optional<std::string> Start() override;
  void Present() override;
  void Stop() override;

  bool Started() const { return started_; }
  // Rings the terminal bell; only while started.
  void Ring();
  // The module's objects; nullptr until it is loaded.
  const CursesModule* Loaded() const { return module_; }

 private:
  const CursesModule* module_ = nullptr;
  bool started_ = false;
};

// The module's keyboard. Before the module is loaded there is no terminal to read: reads find
// it gone.
class ModuleKeyboard : public Keyboard {
 public:
  explicit ModuleKeyboard(ModuleTerminal& terminal) : terminal_(terminal) {}
  KeyByte ReadByte() override;
  bool KeyWaiting() override;
  ReadStatus WaitForKey() override;
  // As CursesKeyboard::AbortKeyTyped: true when the abort key was typed, an end was asked for or
  // the terminal is gone.
  bool AbortKeyTyped();

 private:
  Keyboard* Loaded() const;

  ModuleTerminal& terminal_;
};

}  // namespace kinfolio::platform
