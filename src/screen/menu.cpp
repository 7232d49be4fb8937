/*
 * Draws a row of menu items with a description beneath it and runs the key loop that moves the
 * highlight until one is chosen. DrawMenu works out the two rows from the window and leaves them
 * in MenuRow and DescriptionRow, which the item drawing then reads. ChooseMenuItem therefore needs
 * an earlier DrawMenu for the same window when it is called with redraw false.
 */
#include "screen/menu.h"

#include <algorithm>
#include <string_view>

#include "screen/keys.h"
#include "text/text.h"

namespace kinfolio {

namespace {

constexpr int kLetterForeground = 14;  // yellow
constexpr int kLetterBackground = 0;   // black
constexpr int kHighlightForeground = 0;
constexpr int kHighlightBackground = 15;

// ItemCount can hold more than the seven entries of Items, so the smaller number bounds the loops
// and indexes here.
int ItemsInUse(const BarMenu& menu) {
  return std::min<int>(menu.ItemCount, static_cast<int>(menu.Items.size()));
}

int InnerWidth(const TextWindow& w) {
  return w.InnerRight - w.InnerLeft + 1;
}

// Draws one item, plain or highlighted, and its description when asked; an item out of range
// draws nothing.
void DrawMenuItem(const TextWindow& w, const BarMenu& menu, int index, bool highlighted,
                  bool show_description) {
  if (index < 1 || index > ItemsInUse(menu)) return;
  const BarMenuItem& item = menu.Items[static_cast<std::size_t>(index - 1)];
  platform::ScreenBuffer& screen = Screen();
  SelectWindow(w);
  screen.GotoXY(item.Column, MenuRow);
  if (highlighted) {
    SetColours(kHighlightForeground, kHighlightBackground);
    screen.Write(" ");
    screen.Write(item.Name);
  } else {
    SetColours(kLetterForeground, kLetterBackground);
    screen.Write(" ");
    screen.Write(item.Name.substr(0, 1));
    UseWindowColours(w);
    // An empty name makes the start 0, since substr throws when the start lies past the end.
    screen.Write(item.Name.substr(std::min<std::size_t>(1, item.Name.size())));
  }
  screen.Write(" ");
  if (show_description) {
    SetColours(kLetterForeground, kLetterBackground);
    screen.GotoXY(1, DescriptionRow);
    // Blanking the full row first removes the tail of a longer description shown before.
    screen.Write(Blanks(InnerWidth(w)));
    screen.GotoXY(1, DescriptionRow);
    screen.Write(" ");
    screen.Write(item.Description);
  }
  UseWindowColours(w);
}

}  // namespace

void DrawMenu(const TextWindow& w, const BarMenu& menu, int current) {
  SelectWindow(w);
  DescriptionRow = static_cast<std::uint8_t>(w.InnerBottom - 1);
  MenuRow = static_cast<std::uint8_t>(DescriptionRow - 1);
  Screen().GotoXY(1, MenuRow);
  Screen().Write(Blanks(InnerWidth(w)));
  for (int item = 1; item <= ItemsInUse(menu); ++item) DrawMenuItem(w, menu, item, false, false);
  DrawMenuItem(w, menu, current, true, true);
}

void ChooseMenuItem(const TextWindow& w, const BarMenu& menu, int& current, bool redraw) {
  const int count = ItemsInUse(menu);
  if (current < 1 || current > count) current = 1;
  if (redraw) DrawMenu(w, menu, current);
  int previous = current;
  bool chosen = false;
  while (!chosen) {
    const KeyCode key = UpperKey(GetKey());
    if (key == key::kLeft) {
      // Both arrows wrap: with five items, left from 1 gives 5 and right from 5 gives 1.
      current = current == 1 ? count : current - 1;
    } else if (key == key::kRight) {
      current = current == count ? 1 : current + 1;
    } else if (key >= 'A' && key <= 'Z') {
      // A matching letter chooses at once, without Enter; otherwise current stays as it was.
      chosen = FindMenuLetter(menu, static_cast<char>(key), current);
    } else if (key == key::kEnter) {
      chosen = true;
    }
    // A matching letter passes through here too, so a newly chosen item is highlighted before the
    // return.
    if (current != previous) {
      DrawMenuItem(w, menu, previous, false, false);
      DrawMenuItem(w, menu, current, true, true);
    }
    previous = current;
  }
}

bool FindMenuLetter(const BarMenu& menu, char letter, int& index) {
  for (int item = 1; item <= ItemsInUse(menu); ++item) {
    const std::string_view name = menu.Items[static_cast<std::size_t>(item - 1)].Name;
    // The match is exact in case and the lowest-numbered item wins; index is written only on a
    // match.
    if (!name.empty() && name.front() == letter) {
      index = item;
      return true;
    }
  }
  return false;
}

}  // namespace kinfolio
