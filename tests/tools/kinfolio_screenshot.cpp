// kinfolio_screenshot: draws the README's pictures from the program's own output.
//
// Usage:  kinfolio_screenshot FOLDER
//
// Runs the real interactive mode on the in-memory 80x25 screen with a scripted keyboard and a
// fixed date (Thursday 5 March 2026): it types a small book in with ADD, takes a picture of FIND
// showing one person and of the screen listing, and quits, which saves the book. Then it runs the
// birthday reminder for 14 days on that book into a recorded line console. Writes, as SVG of
// the cells in their PC colours:
//   FOLDER/interactive.svg   the FIND screen
//   FOLDER/listing.svg       the screen listing by last name
//   FOLDER/reminder.svg      the reminder's output
// Exit code 0 on success, 1 when a picture cannot be written or the key script went wrong.
//
// Regenerate the pictures from the repository root:
//   cmake --build build-test --target kinfolio_screenshot && build-test/tests/kinfolio_screenshot
//   docs

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/settings.h"
#include "app/start.h"
#include "interactive/interactive.h"
#include "listing/list_command.h"
#include "platform/keys.h"
#include "platform/program_end.h"
#include "platform/screen_buffer.h"
#include "platform/services.h"
#include "store/book_file.h"
#include "text/cp437.h"
#include "tools/quiet_services.h"

namespace {

using namespace kinfolio;
using platform::Key;

// Thrown by the terminator where the real program would end the process.
struct RunEnded {};

// One cell of a picture: a CP437 byte and PC colours 0..15 on 0..7.
struct PictureCell {
  std::uint8_t ch = ' ';
  int foreground = 7;
  int background = 0;
};

using PictureRow = std::array<PictureCell, platform::kScreenColumns>;

struct Picture {
  std::vector<PictureRow> rows;
  int cursor_column = 0;  // 1-based; 0 when the cursor is hidden
  int cursor_row = 0;
};

// ---------------------------------------------------------------------------------------------
// SVG writer

// The PC text palette as RGB.
constexpr std::array<std::string_view, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

constexpr int kCellWidth = 10;   // pixels
constexpr int kCellHeight = 20;  // pixels
constexpr int kFontSize = 16;    // pixels
constexpr int kBaseline = 15;    // pixels below the top of a cell

// Line weight of each arm of a box-drawing glyph: 0 none, 1 single, 2 double.
struct BoxArms {
  std::uint8_t up, down, left, right;
};

// Box-drawing glyphs 179..218 of code page 437, drawn as lines so that frames join across cells.
constexpr std::array<BoxArms, 40> kBoxArms = {{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0},  // 179 │ 180 ┤ 181 ╡ 182 ╢
    {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0}, {2, 2, 0, 0},  // 183 ╖ 184 ╕ 185 ╣ 186 ║
    {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},  // 187 ╗ 188 ╝ 189 ╜ 190 ╛
    {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1},  // 191 ┐ 192 └ 193 ┴ 194 ┬
    {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2},  // 195 ├ 196 ─ 197 ┼ 198 ╞
    {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},  // 199 ╟ 200 ╚ 201 ╔ 202 ╩
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2},  // 203 ╦ 204 ╠ 205 ═ 206 ╬
    {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1},  // 207 ╧ 208 ╨ 209 ╤ 210 ╥
    {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},  // 211 ╙ 212 ╘ 213 ╒ 214 ╓
    {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},  // 215 ╫ 216 ╪ 217 ┘ 218 ┌
}};

constexpr bool IsBoxGlyph(std::uint8_t ch) {
  return ch >= 179 && ch <= 218;
}

bool IsBlank(std::uint8_t ch) {
  return ch == ' ' || ch == 0 || ch == 255;
}

void AppendEscaped(std::string& out, char32_t glyph) {
  switch (glyph) {
    case '&':
      out += "&amp;";
      return;
    case '<':
      out += "&lt;";
      return;
    case '>':
      out += "&gt;";
      return;
    case '"':
      out += "&quot;";
      return;
    default:
      AppendUtf8(out, glyph);
  }
}

void AppendLine(std::string& out, double x1, double y1, double x2, double y2) {
  out += "<line x1=\"" + std::to_string(x1) + "\" y1=\"" + std::to_string(y1) + "\" x2=\"" +
         std::to_string(x2) + "\" y2=\"" + std::to_string(y2) + "\"/>";
}

// Half the distance between the two strokes of a double arm; 0 for a single or missing arm.
constexpr double kGap = 2.0;
double HalfWidth(std::uint8_t weight) {
  return weight == 2 ? kGap : 0.0;
}

// Where a stroke of an arm starts, measured from the cell's centre along the arm. `side_arm` is
// the perpendicular arm on the stroke's side, `far_arm` the one on the other side; a single
// stroke has both sides.
double StrokeStart(std::uint8_t weight, double offset, std::uint8_t before, std::uint8_t after) {
  if (weight == 1) {
    const double half = std::max(HalfWidth(before), HalfWidth(after));
    if (before != 0 && after != 0) return half;   // a tee through a straight line
    if (before != 0 || after != 0) return -half;  // a corner reaches the far stroke
    return 0;
  }
  const std::uint8_t side_arm = offset < 0 ? before : after;
  const std::uint8_t far_arm = offset < 0 ? after : before;
  if (side_arm != 0) return HalfWidth(side_arm);
  if (far_arm != 0) return -HalfWidth(far_arm);
  return 0;
}

// Draws one box-drawing glyph in the cell whose top-left corner is (x, y).
void AppendBoxGlyph(std::string& out, std::uint8_t ch, double x, double y) {
  const BoxArms arms = kBoxArms[ch - 179];
  const double cx = x + kCellWidth / 2.0;
  const double cy = y + kCellHeight / 2.0;
  auto offsets = [](std::uint8_t weight) {
    return weight == 2 ? std::vector<double>{-kGap, kGap} : std::vector<double>{0.0};
  };
  // Horizontal arms: the strokes' sides are up (negative offset) and down.
  for (const double o : arms.right ? offsets(arms.right) : std::vector<double>{}) {
    AppendLine(out, cx + StrokeStart(arms.right, o, arms.up, arms.down), cy + o, x + kCellWidth,
               cy + o);
  }
  for (const double o : arms.left ? offsets(arms.left) : std::vector<double>{}) {
    AppendLine(out, x, cy + o, cx - StrokeStart(arms.left, o, arms.up, arms.down), cy + o);
  }
  // Vertical arms: the strokes' sides are left (negative offset) and right.
  for (const double o : arms.down ? offsets(arms.down) : std::vector<double>{}) {
    AppendLine(out, cx + o, cy + StrokeStart(arms.down, o, arms.left, arms.right), cx + o,
               y + kCellHeight);
  }
  for (const double o : arms.up ? offsets(arms.up) : std::vector<double>{}) {
    AppendLine(out, cx + o, y, cx + o, cy - StrokeStart(arms.up, o, arms.left, arms.right));
  }
}

std::string Svg(const Picture& picture) {
  const int width = platform::kScreenColumns * kCellWidth;
  const int height = static_cast<int>(picture.rows.size()) * kCellHeight;
  std::string out;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#000000\"/>\n";
  // Backgrounds, one rectangle per run of equal colour.
  for (std::size_t r = 0; r < picture.rows.size(); ++r) {
    const PictureRow& row = picture.rows[r];
    for (int c = 0; c < platform::kScreenColumns;) {
      int end = c;
      while (end < platform::kScreenColumns && row[end].background == row[c].background) ++end;
      if (row[c].background != 0) {
        out += "<rect x=\"" + std::to_string(c * kCellWidth) + "\" y=\"" +
               std::to_string(r * kCellHeight) + "\" width=\"" +
               std::to_string((end - c) * kCellWidth) + "\" height=\"" +
               std::to_string(kCellHeight) + "\" fill=\"" +
               std::string(kPalette[row[c].background]) + "\"/>\n";
      }
      c = end;
    }
  }
  // Text, one element per run of one colour; textLength keeps every glyph on its cell.
  out += "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"" +
         std::to_string(kFontSize) + "\" xml:space=\"preserve\">\n";
  for (std::size_t r = 0; r < picture.rows.size(); ++r) {
    const PictureRow& row = picture.rows[r];
    for (int c = 0; c < platform::kScreenColumns;) {
      if (IsBlank(row[c].ch) || IsBoxGlyph(row[c].ch)) {
        ++c;
        continue;
      }
      int end = c;
      while (end < platform::kScreenColumns && !IsBoxGlyph(row[end].ch) &&
             row[end].foreground == row[c].foreground)
        ++end;
      while (IsBlank(row[end - 1].ch)) --end;
      std::string text;
      for (int i = c; i < end; ++i) {
        AppendEscaped(text, IsBlank(row[i].ch) ? U' ' : kCp437Unicode[row[i].ch]);
      }
      out += "<text x=\"" + std::to_string(c * kCellWidth) + "\" y=\"" +
             std::to_string(static_cast<int>(r) * kCellHeight + kBaseline) + "\" fill=\"" +
             std::string(kPalette[row[c].foreground]) + "\" textLength=\"" +
             std::to_string((end - c) * kCellWidth) + "\" lengthAdjust=\"spacingAndGlyphs\">" +
             text + "</text>\n";
      c = end;
    }
  }
  out += "</g>\n";
  // Frames, drawn as lines in their cell's colour.
  for (std::size_t r = 0; r < picture.rows.size(); ++r) {
    const PictureRow& row = picture.rows[r];
    for (int c = 0; c < platform::kScreenColumns; ++c) {
      if (!IsBoxGlyph(row[c].ch)) continue;
      out += "<g stroke=\"" + std::string(kPalette[row[c].foreground]) +
             "\" stroke-width=\"1.5\" stroke-linecap=\"square\">";
      AppendBoxGlyph(out, row[c].ch, c * kCellWidth, static_cast<double>(r) * kCellHeight);
      out += "</g>\n";
    }
  }
  if (picture.cursor_column > 0) {
    const PictureCell& under = picture.rows[picture.cursor_row - 1][picture.cursor_column - 1];
    out += "<rect x=\"" + std::to_string((picture.cursor_column - 1) * kCellWidth) + "\" y=\"" +
           std::to_string(picture.cursor_row * kCellHeight - 3) + "\" width=\"" +
           std::to_string(kCellWidth) + "\" height=\"2\" fill=\"" +
           std::string(kPalette[under.foreground]) + "\"/>\n";
  }
  out += "</svg>\n";
  return out;
}

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) {
    std::cerr << "kinfolio_screenshot: cannot write " << path << "\n";
    return false;
  }
  return true;
}

Picture PictureOfScreen(const platform::ScreenBuffer& screen) {
  Picture picture;
  picture.rows.resize(platform::kScreenRows);
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      const platform::Cell& cell = screen.At(column, row);
      picture.rows[row - 1][column - 1] = {cell.ch, platform::ForegroundOf(cell.attr),
                                           platform::BackgroundOf(cell.attr)};
    }
  }
  if (screen.CursorVisible()) {
    picture.cursor_column = screen.CursorColumn();
    picture.cursor_row = screen.CursorRow();
  }
  return picture;
}

// ---------------------------------------------------------------------------------------------
// The platform for one scripted run

// A step of the key script: a byte of a key, or a picture of the screen to take when the program
// next waits for a key.
using ScriptStep = std::variant<std::uint8_t, std::string>;

class ScriptedKeyboard : public platform::Keyboard {
 public:
  explicit ScriptedKeyboard(std::filesystem::path folder) : folder_(std::move(folder)) {}

  ScriptedKeyboard& Type(std::string_view text) {
    for (const char c : text) steps_.emplace_back(static_cast<std::uint8_t>(c));
    return *this;
  }
  ScriptedKeyboard& Press(Key key) {
    const platform::KeyPair pair = platform::PairOf(key);
    steps_.emplace_back(pair.ch);
    if (pair.ch == 0) steps_.emplace_back(pair.scan);
    return *this;
  }
  ScriptedKeyboard& Snapshot(std::string file_name) {
    steps_.emplace_back(std::move(file_name));
    return *this;
  }

  platform::KeyByte ReadByte() override {
    while (!steps_.empty() && std::holds_alternative<std::string>(steps_.front())) {
      const std::string name = std::get<std::string>(steps_.front());
      steps_.pop_front();
      if (!WriteFile(folder_ / name, Svg(PictureOfScreen(*platform::Sys().screen)))) failed_ = true;
      ++pictures_;
    }
    if (steps_.empty()) {
      ran_dry_ = true;
      return {platform::ReadStatus::kGone, 0};
    }
    const std::uint8_t byte = std::get<std::uint8_t>(steps_.front());
    steps_.pop_front();
    return {platform::ReadStatus::kByte, byte};
  }
  // The pager never sees a key while a listing runs, so a short book is listed to its end.
  bool KeyWaiting() override { return false; }
  platform::ReadStatus WaitForKey() override {
    return steps_.empty() ? platform::ReadStatus::kGone : platform::ReadStatus::kByte;
  }

  bool Failed() const { return failed_ || ran_dry_ || !steps_.empty(); }
  bool RanDry() const { return ran_dry_; }
  int Pictures() const { return pictures_; }

 private:
  std::filesystem::path folder_;
  std::deque<ScriptStep> steps_;
  bool failed_ = false;
  bool ran_dry_ = false;
  int pictures_ = 0;
};

// Keeps standard output as rows of coloured cells, as a terminal of 80 columns would show it.
class RecordedLineConsole : public platform::LineConsole {
 public:
  explicit RecordedLineConsole(std::string_view prompt) {
    NewRow();
    Write(prompt);
    Write("\n");
  }
  void Write(std::string_view bytes) override {
    for (const char c : bytes) {
      if (c == '\n') {
        NewRow();
        column_ = 0;
      } else if (c == '\r') {
        column_ = 0;
      } else if (c != '\a') {
        if (column_ == platform::kScreenColumns) {
          NewRow();
          column_ = 0;
        }
        picture_.rows.back()[column_++] = {static_cast<std::uint8_t>(c), foreground_, background_};
      }
    }
  }
  void WriteError(std::string_view bytes) override { errors_ += bytes; }
  bool WriteData(std::string_view bytes) override {
    Write(bytes);
    return true;
  }
  void SetColours(int foreground, int background) override {
    foreground_ = foreground;
    background_ = background % 8;
  }
  void ResetColours() override {
    foreground_ = 7;
    background_ = 0;
  }
  bool CanPause() override { return false; }
  platform::KeyByte ReadPauseKey() override { return {platform::ReadStatus::kGone, 0}; }

  // The rows written, without a last empty one.
  Picture Result() const {
    Picture picture = picture_;
    auto blank_row = [](const PictureRow& row) {
      for (const PictureCell& cell : row)
        if (!IsBlank(cell.ch)) return false;
      return true;
    };
    while (!picture.rows.empty() && blank_row(picture.rows.back())) picture.rows.pop_back();
    return picture;
  }
  const std::string& Errors() const { return errors_; }

 private:
  void NewRow() { picture_.rows.emplace_back(); }
  Picture picture_;
  int column_ = 0;
  int foreground_ = 7;
  int background_ = 0;
  std::string errors_;
};

class ThrowingTerminator : public platform::Terminator {
 public:
  [[noreturn]] void Finish(platform::ExitStatus) override { throw RunEnded{}; }
};

// Runs `body` as the program would run, up to its end through the exit handlers.
template <typename Body>
void RunToEnd(Body body) {
  platform::ResetExitHandlers();
  try {
    body();
    platform::EndProgram();
  } catch (const RunEnded&) {
  }
}

// ---------------------------------------------------------------------------------------------
// The book and the script

struct Person {
  std::string_view last, first, street, suburb, postcode, home, work, month, day, year, message;
};

constexpr std::array kPeople = {
    Person{"Lee", "Ann", "3 Wattle Grove", "Fairfield", "3078", "03 9486 1120", "", "03", "05",
           "1996", "Phone before noon"},
    Person{"Okafor", "Chidi", "88 Station Road", "Seddon", "3011", "03 9687 4432", "03 9600 1000",
           "03", "07", "1981", ""},
    Person{"Novak", "Petra", "14 Harbour Street", "Northcote", "3070", "03 9481 2210",
           "0412 555 018", "03", "12", "1990", "Likes tulips; call after six"},
    Person{"Smith", "John", "201 Lygon Street", "Carlton", "3053", "03 9347 0021", "", "03", "17",
           "1975", "Golf on Sundays"},
    Person{"Tanaka", "Yumi", "9 Rose Lane", "Kew", "3101", "", "03 9853 7712", "07", "29", "1988",
           ""},
    Person{"Garcia", "Luis", "55 Bay Road", "Sandringham", "3191", "03 9598 3340", "", "12", "24",
           "1969", "Christmas Eve"},
    Person{"Brown", "Mia", "", "Brunswick", "", "", "", "0", "0", "0", "Ask her birthday"},
    Person{"Dubois", "Claire", "3 Wattle Grove", "Fairfield", "3078", "03 9486 1120", "", "03",
           "05", "2026", "Ann's baby"},
};

void TypePerson(ScriptedKeyboard& keys, const Person& p) {
  for (const std::string_view field :
       {p.last, p.first, p.street, p.suburb, p.postcode, p.home, p.work, p.month, p.day, p.year}) {
    keys.Type(field).Press(Key::Tab);
  }
  keys.Type(p.message).Press(Key::F2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: kinfolio_screenshot FOLDER\n";
    return 1;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() /
      ("kinfolio-screenshot-" + std::to_string(std::random_device{}()));
  if (!std::filesystem::create_directory(work, error)) {
    std::cerr << "kinfolio_screenshot: cannot make " << work << "\n";
    return 1;
  }
  DataFileName = (work / "KINFOLIO.DAT").string();

  tools::QuietServices quiet;
  quiet.clock.today = {2026, 3, 5, 4};
  ScriptedKeyboard keys(folder);
  RecordedLineConsole unused_line("");
  ThrowingTerminator terminator;
  quiet.Install();
  platform::Sys().keyboard = &keys;
  platform::Sys().line = &unused_line;
  platform::Sys().terminator = &terminator;

  // The interactive mode: ADD the book, FIND the fifth person by name, LIST by name, QUIT.
  keys.Type("A");
  for (const Person& person : kPeople) TypePerson(keys, person);
  keys.Press(Key::Esc).Type("F").Type("NNNN").Snapshot("interactive.svg").Type("E");
  keys.Type("L").Type("L").Type("S").Snapshot("listing.svg").Press(Key::Enter);
  keys.Type("Q");
  RunToEnd([] { RunInteractiveMode(RunListCommand); });
  const bool interactive_ok = !keys.Failed() && keys.Pictures() == 2;
  if (!interactive_ok) {
    std::cerr << "kinfolio_screenshot: the key script of the interactive mode went wrong"
              << (keys.RanDry() ? " (it ran out of keys)" : "") << "\n";
  }

  // The reminder for 14 days on the book just saved.
  RecordedLineConsole report("$ kinfolio /D14");
  platform::Sys().line = &report;
  DaysAhead = 14;
  RunToEnd([] { RunReminderMode(); });
  bool ok = interactive_ok && report.Errors().empty();
  if (!report.Errors().empty()) std::cerr << "kinfolio_screenshot: " << report.Errors();
  ok = WriteFile(folder / "reminder.svg", Svg(report.Result())) && ok;

  std::filesystem::remove_all(work, error);
  return ok ? 0 : 1;
}
