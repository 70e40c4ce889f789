// What a combo box keeps between messages, shared by its messages (combo_box.cpp), its field's
// drawing (combo_box_view.cpp) and its drop-down list (combo_drop_down.cpp).
#pragma once

#include "control_base.h"
#include "list_items.h"

namespace qor::controls {

struct ComboState : ControlState {
  ListItems items;
  int selection = CB_ERR;
  int fieldHeight = 0;  // 0: from the font
  int itemHeight = 0;   // 0: from the font
  int dropHeight = 0;   // the whole height the program gave, the drop-down list included
  int fittedHeight = 0;  // the field's height the control last gave itself
  bool focused = false;
  bool dropped = false;
  bool closeAsked = false;  // the drop-down ends at its next turn (focus lost, WM_CANCELMODE)
  bool fitting = false;     // the control is bringing its own height to the field's
  HWND edit = nullptr;      // the edit field of a CBS_DROPDOWN combo box
  TypeAhead typeAhead;
};

constexpr int kComboEditId = 1001;

inline bool HasEditField(HWND hwnd) {
  return (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & CBS_TYPEMASK) == CBS_DROPDOWN;
}

int ComboFieldHeight(const ComboState& s);
int ComboItemHeight(const ComboState& s);
// The part of the field that opens the list: the arrow button at the right.
RECT ComboButtonRect(HWND hwnd);
void PaintComboField(HWND hwnd, ComboState& s);

// Shows the list under (or above) the field and runs its loop on this thread until the user
// chooses, cancels, taps elsewhere or the combo box asks it to close. The index chosen, or -1.
int RunDropDown(HWND combo, ComboState& s);

}  // namespace qor::controls
