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

}  // namespace

KeyCode GetKey() {
  std::uint8_t first = 0;
  if (!ReadKeyByte(first)) return key::kEsc;
  std::uint8_t scan = 0;
  if (first == 0 && !ReadKeyByte(scan)) return key::kEsc;
  const KeyCode result = KeyCodeOf(platform::KeyPair{first, scan});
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
