/*
 * Edits a page setup through a form driven by kSetupFieldTable, where each entry ties a box to a
 * range and to the PageSetup member it changes. PrinterSetupForm resets the values, draws the
 * window and hands a SetupFields adapter to the form runner. The adapter turns members into text
 * for display and stores typed text only after it has passed the range check.
 */
#include "listing/printer_setup.h"

#include <string>

#include "common/windows.h"
#include "platform/services.h"
#include "screen/field.h"
#include "screen/keys.h"
#include "text/text.h"

namespace kinfolio {

namespace {

std::string ValueText(const PageSetup& setup, const SetupField& field) {
  // The byte is promoted to int, so 66 becomes the digits "66" and not a character.
  return std::to_string(setup.*field.Value);
}

bool Accepts(const SetupField& field, std::string_view text, std::uint8_t& value) {
  std::int32_t number = 0;
  std::int16_t code = 0;
  ParseNumber(text, number, code);
  // The range is checked on the wide number before it is narrowed: a page width of 300 is refused,
  // whereas casting first would turn it into 44.
  if (code != 0 || number < field.Least || number > field.Most) return false;
  value = static_cast<std::uint8_t>(number);
  return true;
}

const SetupField& Field(int index) {
  return kSetupFieldTable[static_cast<std::size_t>(index)];
}

// Redraws the value boxes of fields first..last (0-based) from `setup`.
void ShowSetupValues(const PageSetup& setup, int first, int last) {
  SelectWindow(PrinterSetupWindow);
  for (int i = first; i <= last; ++i) ShowInBox(Field(i), ValueText(setup, Field(i)));
  UseWindowColours(PrinterSetupWindow);
}

// The three-tone sound of a refused value.
void SetupErrorSound() {
  constexpr std::array<platform::Tone, 3> kSound{platform::Tone{220, 50}, platform::Tone{500, 60},
                                                 platform::Tone{200, 50}};
  platform::Sys().speaker->Play(kSound);
}

// The form's fields for the form runner; a value outside its field's range is refused with the
// three-tone sound and the stored value shown again.
class SetupFields : public FormFields {
 public:
  explicit SetupFields(PageSetup& setup) : setup_(setup) {}
  const FormBox& Box(int field) const override { return Field(field); }
  const CharSet& Allowed(int) const override { return kDigitKeys; }
  std::string Text(int field) const override { return ValueText(setup_, Field(field)); }
  bool Take(int field, std::string text) override {
    std::uint8_t value = 0;
    if (!Accepts(Field(field), text, value)) {
      SetupErrorSound();
      ShowSetupValues(setup_, field, field);
      return false;
    }
    setup_.*Field(field).Value = value;
    return true;
  }

 private:
  // Refers to the caller's setup, so accepted values reach it at once and remain there after Esc.
  PageSetup& setup_;
};

}  // namespace

bool PrinterSetupForm(PageSetup& setup) {
  DefineWindow(PrinterSetupWindow, kPrinterSetupTitle, kPrinterSetupLayout, false);
  SelectWindow(PrinterSetupWindow);
  // Discards what the caller passed in, so a form run again after a page that was too small starts
  // from the defaults too.
  setup = PageSetup{};
  OpenWindow(PrinterSetupWindow);
  for (const SetupField& field : kSetupFieldTable) DrawFormLabel(field, PrinterSetupWindow);
  ShowSetupValues(setup, 0, kSetupFieldCount - 1);
  SetupFields fields(setup);
  return RunForm(fields, PrinterSetupWindow, 0, 0, kSetupFieldCount - 1) == key::kF2;
}

}  // namespace kinfolio
