#include "platform/module_terminal.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <string_view>

#include "platform/curses/module.h"
#include "platform/signals.h"

namespace kinfolio::platform {

namespace {

// Where the module lies relative to the folder of the program, installed and in the build tree
// (the build says).
constexpr std::string_view kCursesModulePath = KINFOLIO_CURSES_MODULE;

// The folder of the running program, with a trailing slash; empty when it cannot be found.
std::string ProgramFolder() {
  std::array<char, 4096> path{};
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  std::string folder(path.data(), static_cast<std::size_t>(length));
  folder.erase(folder.rfind('/') + 1);
  return folder;
}

// The module's terminal and keyboard, or nullptr with `reason` saying why there are none.
const CursesModule* LoadModule(std::string& reason) {
  const std::string folder = ProgramFolder();
  if (folder.empty()) {
    reason = "the program's own folder cannot be found";
    return nullptr;
  }
  const std::string path = folder + std::string(kCursesModulePath);
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    reason = "the curses module cannot be loaded: " + std::string(error != nullptr ? error : path);
    return nullptr;
  }
  static const CursesHost host{&Sys(),
                               EndRequested,
                               TerminalGone,
                               MarkTerminalGone,
                               ArmTerminalRescue,
                               DisarmTerminalRescue,
                               InstallEndSignalHandlers};
  const auto entry = reinterpret_cast<CursesModuleEntry>(dlsym(handle, kCursesModuleEntry));
  const CursesModule* module = entry != nullptr ? entry(kCursesModuleVersion, &host) : nullptr;
  if (module == nullptr) reason = "the curses module " + path + " is not this program's";
  return module;
}

}  // namespace

std::optional<std::string> ModuleTerminal::Start() {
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
  return module == nullptr || module->abort_key_typed();
}

}  // namespace kinfolio::platform
