#include "listing/printer_setup.h"

#include <string>

#include "common/windows.h"
#include "platform/services.h"
#include "screen/field.h"
#include "screen/keys.h"
#include "text/text.h"

namespace kinfolio {

namespace {

constexpr int kBoxForeground = 0;  // black on light grey
constexpr int kBoxBackground = 15;
// Every label ends in this column, just before the value box.
constexpr int kLabelEnd = 26;

std::string ValueText(const PageSetup& setup, const SetupField& field) {
  return std::to_string(setup.*field.Value);
}

bool Accepts(const SetupField& field, std::string_view text, std::uint8_t& value) {
  std::int32_t number = 0;
  std::int16_t code = 0;
  ParseNumber(text, number, code);
  if (code != 0 || number < field.Least || number > field.Most) return false;
  value = static_cast<std::uint8_t>(number);
  return true;
}

// The field after `index` for the key that ended its editing, wrapping at both ends.
int MoveField(int index, KeyCode exit_key) {
  switch (exit_key) {
    case key::kTab:
    case key::kEnter:
    case key::kCtrlX:
    case key::kDown:
      return (index + 1) % kSetupFieldCount;
    case key::kUp:
    case key::kCtrlE:
      return (index + kSetupFieldCount - 1) % kSetupFieldCount;
    default:
      return index;
  }
}

void DrawLabels() {
  platform::ScreenBuffer& screen = Screen();
  for (const SetupField& field : SetupFieldTable) {
    screen.GotoXY(kLabelEnd + 1 - static_cast<int>(field.Label.size()), field.Row);
    screen.Write(field.Label);
    SetColours(kBoxForeground, kBoxBackground);
    screen.Write(Blanks(field.Length + 2));
    UseWindowColours(PrinterSetupWindow);
  }
}

}  // namespace

void ShowSetupValues(const PageSetup& setup, int first, int last) {
  platform::ScreenBuffer& screen = Screen();
  SelectWindow(PrinterSetupWindow);
  SetColours(kBoxForeground, kBoxBackground);
  for (int i = first; i <= last; ++i) {
    const SetupField& field = SetupFieldTable[static_cast<std::size_t>(i)];
    screen.GotoXY(field.Column - 1, field.Row);
    screen.Write(Blanks(field.Length + 2));
    screen.GotoXY(field.Column, field.Row);
    screen.Write(ValueText(setup, field));
  }
  UseWindowColours(PrinterSetupWindow);
}

void SetupErrorSound() {
  constexpr std::array<platform::Tone, 3> kSound{platform::Tone{220, 50}, platform::Tone{500, 60},
                                                 platform::Tone{200, 50}};
  platform::Sys().speaker->Play(kSound);
}

bool PrinterSetupForm(PageSetup& setup) {
  DefineWindow(PrinterSetupWindow, kPrinterSetupTitle, kPrinterSetupLayout, false);
  SelectWindow(PrinterSetupWindow);
  setup = PageSetup{};
  OpenWindow(PrinterSetupWindow);
  DrawLabels();
  ShowSetupValues(setup, 0, kSetupFieldCount - 1);

  int index = 0;
  KeyCode exit_key = 0;
  do {
    SetColours(kBoxForeground, kBoxBackground);
    const SetupField& field = SetupFieldTable[static_cast<std::size_t>(index)];
    std::string text = ValueText(setup, field);
    std::uint8_t value = 0;
    for (;;) {
      EditField(text, field.Length, field.Column, field.Row, DigitKeys, FieldExitKeys, exit_key);
      if (Accepts(field, text, value)) break;
      SetupErrorSound();
      ShowSetupValues(setup, index, index);
      SetColours(kBoxForeground, kBoxBackground);
      text = ValueText(setup, field);
    }
    setup.*field.Value = value;
    index = MoveField(index, exit_key);
  } while (exit_key != key::kF2 && exit_key != key::kEsc);
  return exit_key == key::kF2;
}

}  // namespace kinfolio
