// What a list box keeps between messages, shared by its message handling (list_box.cpp) and
// its drawing and geometry (list_box_view.cpp). The combo box's drop-down list is a list box.
#pragma once

#include "control_base.h"
#include "list_items.h"

namespace qor::controls {

struct ListBoxState : ControlState {
  ListItems items;
  int selection = LB_ERR;
  int top = 0;         // the first row shown
  int itemHeight = 0;  // 0: from the font
  bool focused = false;
  bool tracking = false;  // the pen is down on the list
  int lastTapIndex = -1;
  DWORD lastTapTime = 0;
  TypeAhead typeAhead;
};

int ListRowHeight(const ListBoxState& s);
// The rectangle inside the border where rows are drawn.
RECT ListRowsRect(HWND hwnd);
int ListVisibleRows(HWND hwnd, const ListBoxState& s);
// The row under a client point, or -1 when the point is below the last item.
int ListIndexAt(HWND hwnd, const ListBoxState& s, POINT client);
// Moves `top` so that `index` is shown.
void ListEnsureVisible(HWND hwnd, ListBoxState& s, int index);
// Keeps `top` inside the list after items went or the size changed.
void ListClampTop(HWND hwnd, ListBoxState& s);
RECT ListItemRect(HWND hwnd, const ListBoxState& s, int index);
void PaintListBox(HWND hwnd, ListBoxState& s);

}  // namespace qor::controls
