/*
 * Forwards screen and keyboard calls to objects that a shared module supplies. The first Start
 * loads the module and keeps its table; the keyboard reaches the same table through the terminal
 * it was given, so it has nothing to read until that Start succeeds in loading.
 */
#include "platform/module_terminal.h"

#include "platform/curses/module.h"
#include "platform/module_file.h"
#include "platform/signals.h"

namespace kinfolio::platform {

namespace {

// The module's terminal and keyboard, or nullptr with `reason` saying why there are none.
const CursesModule* LoadModule(std::string& reason) {
  const auto entry = reinterpret_cast<CursesModuleEntry>(
      OpenModuleEntry("kinfolio-curses.so", "the curses module", kCursesModuleEntry, reason));
  if (entry == nullptr) return nullptr;
  // Static, so the address handed to the module stays valid after this function returns.
  static const CursesHost host{&Sys(),
                               EndRequested,
                               TerminalGone,
                               MarkTerminalGone,
                               ArmTerminalRescue,
                               DisarmTerminalRescue,
                               InstallEndSignalHandlers};
  const CursesModule* module = entry(kCursesModuleVersion, &host);
  // The entry was found but gave no table for this version, so no reason has been set yet.
  if (module == nullptr) reason = "the curses module is not this program's";
  return module;
}

}  // namespace

std::optional<std::string> ModuleTerminal::Start() {
  // A failed load leaves module_ null, so the next Start tries again; a loaded module is reused
  // after Stop.
  if (module_ == nullptr) {
    std::string reason;
    module_ = LoadModule(reason);
    if (module_ == nullptr) return reason;
  }
  std::optional<std::string> reason = module_->terminal->Start();
  started_ = !reason;
  return reason;
}

void ModuleTerminal::Present() {
  if (module_ != nullptr) module_->terminal->Present();
}

void ModuleTerminal::Stop() {
  if (module_ != nullptr) module_->terminal->Stop();
  started_ = false;
}

void ModuleTerminal::Ring() {
  // started_ is set only after module_ was found non-null, so no null check is needed here.
  if (started_) module_->ring();
}

Keyboard* ModuleKeyboard::Loaded() const {
  const CursesModule* module = terminal_.Loaded();
  return module != nullptr ? module->keyboard : nullptr;
}

KeyByte ModuleKeyboard::ReadByte() {
  Keyboard* keyboard = Loaded();
  return keyboard != nullptr ? keyboard->ReadByte() : KeyByte{ReadStatus::kGone, 0};
}

bool ModuleKeyboard::KeyWaiting() {
  Keyboard* keyboard = Loaded();
  return keyboard != nullptr && keyboard->KeyWaiting();
}

ReadStatus ModuleKeyboard::WaitForKey() {
  Keyboard* keyboard = Loaded();
  return keyboard != nullptr ? keyboard->WaitForKey() : ReadStatus::kGone;
}

bool ModuleKeyboard::AbortKeyTyped() {
  const CursesModule* module = terminal_.Loaded();
  // No module counts as an abort, in line with ReadByte reporting the terminal gone.
  return module == nullptr || module->abort_key_typed();
}

}  // namespace kinfolio::platform
