// Draws a framed, titled window with the real terminal services and logs the keys it reads
// until q, an abort or the end of input. With "crash" as the second argument, the key c aborts
// the process while the terminal is taken. With --line it uses the line console instead: a
// coloured CP437 line on standard output, one on standard error, then pause keys until Enter.
//
//   kinfolio_draw_demo [key-log-file] [crash]
//   kinfolio_draw_demo --line key-log-file

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/program_end.h"
#include "platform/services.h"
#include "screen/window.h"

namespace {

using kinfolio::platform::KeyByte;
using kinfolio::platform::ReadStatus;
using kinfolio::platform::Sys;

void DrawDemo() {
  kinfolio::TextWindow window;
  kinfolio::DefineWindow(window, "Renderer check", 11, 5, 70, 16, 14, 1, 11, true);
  kinfolio::platform::ScreenBuffer& screen = kinfolio::Screen();
  screen.Write("Yellow on blue.\r\n");
  kinfolio::SetColours(12, 1);
  screen.Write("Light red on blue.\r\n");
  kinfolio::SetColours(0, 7);
  screen.Write("Black on light grey.");
  kinfolio::SetColours(15, 1);
  screen.Write("\r\nArrows: \x18\x19\x1a\x1b  Block: \xdb\xb1");
  kinfolio::SetColours(10, 1);
  screen.Write("\r\nPress keys; q ends.");
  screen.SetCursorShape({0x20, 0});
}

// One line per key: "<char> <scan>", or "abort" / "gone".
std::string ReadKeyLine(bool& done, bool crash) {
  kinfolio::platform::Keyboard& keyboard = *Sys().keyboard;
  const KeyByte first = keyboard.ReadByte();
  if (first.status != ReadStatus::kByte) {
    done = true;
    return first.status == ReadStatus::kAbort ? "abort" : "gone";
  }
  int scan = 0;
  if (first.byte == 0) {
    const KeyByte second = keyboard.ReadByte();
    scan = second.status == ReadStatus::kByte ? second.byte : -1;
  }
  if (crash && first.byte == 'c') std::abort();
  done = first.byte == 'q';
  return std::to_string(first.byte) + " " + std::to_string(scan);
}

// The line console: one line each on standard output and error, then the pause keys.
void RunLineDemo(std::ofstream& log) {
  kinfolio::platform::LineConsole& line = *Sys().line;
  line.SetColours(14, 1);
  line.Write("Caf\x82 \xc9\xcd\xbb");
  line.ResetColours();
  line.Write("\n");
  // Messages carry file names in the user's own encoding (UTF-8 here), passed on unchanged.
  line.WriteError("On standard error: \xc3\xa9\n");
  if (!line.CanPause()) {
    log << "no pause" << std::endl;
    return;
  }
  line.Write("Press Enter");
  for (;;) {
    const KeyByte key = line.ReadPauseKey();
    if (key.status != ReadStatus::kByte) {
      log << (key.status == ReadStatus::kAbort ? "abort" : "gone") << std::endl;
      return;
    }
    log << int{key.byte} << std::endl;
    if (key.byte == 13) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  kinfolio::platform::InstallRealServices();
  const std::string log_name = argc > 1 ? argv[1] : "";
  const bool crash = argc > 2 && std::string_view(argv[2]) == "crash";
  if (log_name == "--line" && argc > 2) {
    std::ofstream log(argv[2], std::ios::app);
    RunLineDemo(log);
    kinfolio::platform::EndProgram();
  }
  if (const auto reason = Sys().terminal->Start()) {
    Sys().line->WriteError("kinfolio_draw_demo: no screen: " + *reason + "\n");
    kinfolio::platform::EndProgram();
  }
  DrawDemo();
  std::ofstream log;
  if (!log_name.empty()) log.open(log_name, std::ios::app);
  bool done = false;
  while (!done) {
    const std::string line = ReadKeyLine(done, crash);
    if (log.is_open()) log << line << std::endl;
  }
  kinfolio::platform::EndProgram();
}
