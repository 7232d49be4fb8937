#pragma once
// One-row bar menus with a description row beneath.

#include <array>
#include <cstdint>
#include <string_view>

#include "screen/window.h"

namespace kinfolio {

struct BarMenuItem {
  std::uint8_t Column = 0;  // console-window column of the item's leading blank
  std::string_view Name;    // first character is the choice letter, a capital
  std::string_view Description;
};

struct BarMenu {
  std::uint8_t ItemCount = 0;  // 1..7
  std::array<BarMenuItem, 7> Items{};
};

// Rows of the console window used by the last DrawMenu.
inline std::uint8_t MenuRow = 0;
inline std::uint8_t DescriptionRow = 0;

// Items are numbered from 1.
// Draws the menu row of `w` with item `current` highlighted and its description shown.
void DrawMenu(const TextWindow& w, const BarMenu& menu, int current);
// Reads keys until an item is chosen; leaves its number in `current`.
void ChooseMenuItem(const TextWindow& w, const BarMenu& menu, int& current, bool redraw);
// The item whose name begins with `letter`: true and its number in `index` when there is one.
bool FindMenuLetter(const BarMenu& menu, char letter, int& index);

}  // namespace kinfolio
