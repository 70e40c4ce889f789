// What the button's message handling and its painting share.
#pragma once

#include "control_base.h"

namespace qor::controls {

struct ButtonState : ControlState {
  int check = BST_UNCHECKED;
  bool pushed = false;    // drawn pressed: the pen is down inside, or space is held
  bool tracking = false;  // the pen went down on the button and has not come up
  bool spaceDown = false;
  bool focused = false;
};

inline UINT ButtonType(DWORD style) { return style & BS_TYPEMASK; }

// Paints the whole button in its current state.
void PaintButton(HWND hwnd, HDC hdc, const ButtonState& state);

}  // namespace qor::controls
