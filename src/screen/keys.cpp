#include "screen/keys.h"

#include "platform/program_end.h"
#include "platform/services.h"
#include "screen/window.h"

namespace kinfolio {

namespace {

// One byte from the keyboard into `byte`; false when the read brought no byte, which is only
// possible inside the exit handlers. Outside them a terminal that is gone or an end asked for by
// a signal ends the run as the user's abort.
bool ReadKeyByte(std::uint8_t& byte) {
  const platform::KeyByte read = platform::Sys().keyboard->ReadByte();
  if (read.status == platform::ReadStatus::kByte) {
    byte = read.byte;
    return true;
  }
  if (!platform::RunningExitHandlers()) UserAbort();
  return false;
}

// The extended keys the program names: F1..F10 (scan codes 59..68) and the cursor pad, Home to
// Del (71..83) without the keypad's minus (74) and centre (76).
constexpr bool NamedScanCode(std::uint8_t scan) {
  return (scan >= 59 && scan <= 68) || (scan >= 71 && scan <= 83 && scan != 74 && scan != 76);
}

// The scan code the key decoder gives a typed character that code page 437 cannot hold.
constexpr std::uint8_t kUnheldScanCode = 255;

// One byte for an extended key: 128 + the scan code of a named key, kUnheld for a character
// code page 437 cannot hold, kNone for any other.
constexpr KeyCode FoldExtendedKey(std::uint8_t scan) {
  if (scan == kUnheldScanCode) return key::kUnheld;
  return NamedScanCode(scan) ? static_cast<KeyCode>(128 + scan) : key::kNone;
}
static_assert(FoldExtendedKey(59) == key::kF1 && FoldExtendedKey(83) == key::kDel);
static_assert(FoldExtendedKey(16) == key::kNone && FoldExtendedKey(74) == key::kNone);
static_assert(FoldExtendedKey(kUnheldScanCode) == key::kUnheld);

}  // namespace

KeyCode GetKey() {
  std::uint8_t first = 0;
  if (!ReadKeyByte(first)) return key::kEsc;
  KeyCode result = first;
  if (first == 0) {
    std::uint8_t scan = 0;
    if (!ReadKeyByte(scan)) return key::kEsc;
    // Ctrl-Break arrives as an empty key (zero character, zero scan code).
    result = scan == 0 ? key::kCtrlC : FoldExtendedKey(scan);
  }
  if (result == key::kCtrlC) UserAbort();
  return result;
}

void UserAbort() {
  platform::ScreenBuffer& screen = Screen();
  screen.SetWindow(1, 1, platform::kScreenColumns, platform::kScreenRows);
  screen.SetForeground(7);
  screen.SetBackground(0);
  screen.GotoXY(1, platform::kScreenRows);
  screen.Write("Program terminated by user");
  screen.ClearToEndOfRow();
  platform::EndProgram();
}

}  // namespace kinfolio
