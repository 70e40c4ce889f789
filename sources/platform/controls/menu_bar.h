// The shell's menu bar inside the controls area: a strip across the bottom of the screen whose
// buttons are the soft keys. Each button has a command, a text and, in its data, the popup menu
// it opens upwards.
#pragma once

#include "control_base.h"

#include <string>
#include <vector>

namespace qor::controls {

struct MenuBarButton {
  int image = 0;
  int command = 0;
  BYTE state = TBSTATE_ENABLED;
  BYTE style = TBSTYLE_BUTTON;
  DWORD_PTR data = 0;  // the popup menu it opens (HMENU), when any
  std::u16string text;
  bool hasText = false;

  bool Enabled() const { return (state & TBSTATE_ENABLED) && !(state & TBSTATE_HIDDEN); }
};

struct MenuBarState : ControlState {
  std::vector<MenuBarButton> buttons;
  HMENU ownMenu = nullptr;  // the menu the bar was made from; destroyed with the bar
  int pressed = -1;         // the button drawn pressed (pen down on it, or its popup open)
  bool customBackground = false;
  COLORREF background = 0;
};

// The visible buttons' rectangles share the bar's width evenly, in button order; a hidden
// button gets an empty rectangle.
std::vector<RECT> MenuBarButtonRects(const MenuBarState& state, const RECT& client);
void PaintMenuBar(HDC hdc, const MenuBarState& state, const RECT& client);

// The bar's height on this screen: as the task bar's.
int MenuBarHeight();

}  // namespace qor::controls

namespace qor::controls {

// SHFindMenuBar forgets a bar that is going away.
void ForgetMenuBar(HWND bar);

}  // namespace qor::controls
