// The screen terminal of interactive mode on ncursesw: takes the terminal, copies the 80x25
// buffer to it, and gives it back.

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/curses/curses_terminal.h"
#include "platform/curses/terminfo_probe.h"
#include "platform/key_decode.h"
#include "platform/screen_fit.h"
#include "platform/signals.h"
#include "platform/terminal_text.h"

namespace kinfolio::platform {

namespace {

// The terminal's settings before Start, given back at Stop and after a crash.
termios saved_settings{};

// Appends a terminfo string without its padding ("$<5>").
void AppendWithoutPadding(std::string& out, const char* capability) {
  if (capability == nullptr) return;
  for (const char* p = capability; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
}

// The escape sequences that give the terminal back after a crash.
std::string RescueEscapes() {
  std::string escapes;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    AppendWithoutPadding(escapes, StringCapability(name));
  }
  return escapes;
}

bool Utf8Locale() {
  static const bool utf8 = [] {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr &&
           (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  }();
  return utf8;
}

// The terminal's output on a descriptor of its own, which can be pointed elsewhere for a while;
// standard output itself when no descriptor is left.
FILE* OpenCursesOutput() {
  const int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return stdout;
  FILE* out = fdopen(fd, "w");
  if (out == nullptr) {
    close(fd);
    return stdout;
  }
  return out;
}

// Leaves a new screen once, with what that sends going to /dev/null. Until a screen has been
// left and resumed, ncurses writes its output after every cursor move (about fifty writes for
// one screen); once resumed it writes a whole present at once, and the resume sends the set-up
// strings again, so the terminal sees the same start.
void LeaveNewScreenQuietly(FILE* out) {
  if (out == stdout) return;
  const int fd = fileno(out);
  const int terminal = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (terminal >= 0 && null >= 0 && dup3(null, fd, O_CLOEXEC) >= 0) {
    endwin();
    dup3(terminal, fd, O_CLOEXEC);
  }
  if (null >= 0) close(null);
  if (terminal >= 0) close(terminal);
}

void SetUpColours(ColourDepth depth) {
  if (depth == ColourDepth::kNone) return;
  // Pair 0 cannot be changed; it is made black on black, the pair the formula gives it.
  assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  const int foregrounds = depth == ColourDepth::kSixteen ? 16 : 8;
  for (int foreground = 0; foreground < foregrounds; ++foreground) {
    for (int background = 0; background < 8; ++background) {
      const TerminalColour colour{foreground, background};
      const int pair = ColourPairOf(colour);
      if (pair != 0)
        init_pair(static_cast<short>(pair), static_cast<short>(foreground),
                  static_cast<short>(background));
    }
  }
}

short PairOf(const TerminalColour& colour, ColourDepth depth) {
  return static_cast<short>(depth == ColourDepth::kNone ? 0 : ColourPairOf(colour));
}

attr_t AttributesOf(const TerminalColour& colour) {
  attr_t attrs = A_NORMAL;
  if (colour.bold) attrs |= A_BOLD;
  if (colour.blink) attrs |= A_BLINK;
  if (colour.reverse) attrs |= A_REVERSE;
  return attrs;
}

// Teaches ncurses the keypad strings and the common key strings that the terminfo entry misses.
// Must follow keypad(), which builds ncurses' table of the entry's strings.
void DefineTerminalKeys() {
  for (const KeyString& key : kKeypadStrings) {
    const std::string text(key.text);
    define_key(text.c_str(), 0);  // whatever the entry made of it
    define_key(text.c_str(), key.curses_code);
  }
  for (const KeyString& key : kCommonKeyStrings) {
    const std::string text(key.text);
    if (key_defined(text.c_str()) == 0) define_key(text.c_str(), key.curses_code);
  }
}

}  // namespace

std::optional<std::string> CursesTerminal::Start() {
  if (started_) return std::nullopt;
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    return "standard input or output is not a terminal";
  }
  if (tcgetattr(STDIN_FILENO, &saved_settings) != 0) {
    return "the terminal's settings cannot be read";
  }
  if (screen_ == nullptr) {
    const char* term = std::getenv("TERM");
    if (auto reason = CheckTerminalType(term)) return reason;
    const bool utf8 = Utf8Locale();
    for (int byte = 0; byte < 256; ++byte) {
      char32_t glyph = CellGlyph(static_cast<std::uint8_t>(byte), utf8);
      if (utf8 && wcwidth(static_cast<wchar_t>(glyph)) != 1) {
        glyph = CellGlyph(static_cast<std::uint8_t>(byte), false);
      }
      glyphs_[static_cast<std::size_t>(byte)] = glyph;
    }
    static FILE* const out = OpenCursesOutput();
    screen_ = newterm(term, out, stdin);
    if (screen_ == nullptr) {
      tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
      return std::string("the terminal type \"") + term + "\" cannot be used";
    }
    set_term(screen_);
    LeaveNewScreenQuietly(out);
    if (has_colors()) {
      start_color();
      depth_ = DepthFor(COLORS, COLOR_PAIRS);
      SetUpColours(depth_);
    }
  } else {
    set_term(screen_);
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  if (!keys_defined_) {
    DefineTerminalKeys();
    keys_defined_ = true;
  }
  nodelay(stdscr, TRUE);
  set_escdelay(25);
  // Every present is drawn to the end, even with keys already typed.
  typeahead(-1);
  const TerminalColour blank = TerminalColourOf(kStartupAttribute, depth_);
  wbkgdset(stdscr, static_cast<chtype>(' ') | AttributesOf(blank) |
                       static_cast<chtype>(COLOR_PAIR(PairOf(blank, depth_))));
  ArmTerminalRescue(saved_settings, RescueEscapes());
  InstallEndSignalHandlers();
  started_ = true;
  repaint_ = true;
  cursor_state_ = -1;
  if (Sys().screen != nullptr) bells_seen_ = Sys().screen->BellCount();
  return std::nullopt;
}

void CursesTerminal::Present() {
  if (!started_ || TerminalGone() || Sys().screen == nullptr) return;
  const ScreenBuffer& buffer = *Sys().screen;
  if (buffer.BellCount() != bells_seen_) {
    bells_seen_ = buffer.BellCount();
    beep();
  }
  if (TooSmall()) {
    werase(stdscr);
    // Wraps onto the next rows when the terminal is narrower than the notice.
    mvwaddstr(stdscr, 0, 0, SizeNotice(COLS, LINES).c_str());
    PlaceCursor(false, 1, 1);
    showing_notice_ = true;
    wnoutrefresh(stdscr);
    doupdate();
    return;
  }
  if (showing_notice_ || repaint_) {
    werase(stdscr);
    clearok(curscr, TRUE);
    showing_notice_ = false;
    repaint_ = false;
  }
  const ScreenFit fit(buffer, LINES);
  DrawCells(fit);
  const int cursor_row = fit.TerminalRowOf(buffer.CursorRow());
  PlaceCursor(buffer.CursorVisible() && cursor_row != 0, buffer.CursorColumn(), cursor_row);
  wnoutrefresh(stdscr);
  doupdate();
}

bool CursesTerminal::TooSmall() const {
  return started_ && !ScreenFits(COLS, LINES);
}

void CursesTerminal::DrawCells(const ScreenFit& fit) {
  const ScreenBuffer& buffer = *Sys().screen;
  std::array<cchar_t, kScreenColumns + 1> line{};
  for (int row = 1; row <= fit.Rows(); ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = buffer.At(column, fit.SourceRow(row));
      const TerminalColour colour = TerminalColourOf(cell.attr, depth_);
      const std::array<wchar_t, 2> text = {static_cast<wchar_t>(glyphs_[cell.ch]), L'\0'};
      setcchar(&line[static_cast<std::size_t>(column - 1)], text.data(), AttributesOf(colour),
               PairOf(colour, depth_), nullptr);
    }
    mvwadd_wchnstr(stdscr, row - 1, 0, line.data(), kScreenColumns);
  }
}

void CursesTerminal::PlaceCursor(bool visible, int column, int row) {
  const int state = visible ? 1 : 0;
  if (state != cursor_state_) {
    curs_set(state);
    leaveok(stdscr, visible ? FALSE : TRUE);
    cursor_state_ = state;
  }
  if (visible) wmove(stdscr, row - 1, column - 1);
}

void CursesTerminal::Redraw() {
  repaint_ = true;
  Present();
}

void CursesTerminal::Ring() {
  if (started_ && !TerminalGone()) beep();
}

void CursesTerminal::Stop() {
  if (!started_) return;
  started_ = false;
  endwin();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_settings);
  DisarmTerminalRescue();
}

}  // namespace kinfolio::platform
