// A copy of a menu's items for the code that shows menus (popup menus, the menu bar): they
// draw from the copy, so a menu changed meanwhile (or destroyed by its owner) cannot move under
// them.
#pragma once

#include <win/menus.h>

#include <string>
#include <vector>

namespace qor::controls {

struct MenuItemView {
  UINT type = MFT_STRING;
  UINT state = 0;
  UINT id = 0;
  HMENU subMenu = nullptr;
  std::u16string text;

  bool IsSeparator() const { return (type & MFT_SEPARATOR) != 0; }
  bool IsGrey() const { return (state & (MF_GRAYED | MF_DISABLED)) != 0; }
  bool IsChecked() const { return (state & MF_CHECKED) != 0; }
  bool IsRadio() const { return (type & MFT_RADIOCHECK) != 0; }
  // An item the user can move to and choose.
  bool IsSelectable() const { return !IsSeparator() && !IsGrey(); }
};

// The items of a menu of this process, in order; false when `menu` is no menu.
bool ReadMenuItems(HMENU menu, std::vector<MenuItemView>* items);

}  // namespace qor::controls
