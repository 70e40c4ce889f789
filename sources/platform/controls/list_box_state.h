// What a list box keeps between messages, shared by its message handling (list_box.cpp) and
// its drawing and geometry (list_box_view.cpp). The combo box's drop-down list is a list box.
#pragma once

#include "control_base.h"
#include "list_items.h"

#include <algorithm>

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
  // The pen's press: where it went down and the first row shown then; once it has moved half a
  // row up or down the drag scrolls the rows with it instead of choosing among them.
  int pressY = 0;
  int pressTop = 0;
  bool dragScrolling = false;
  TypeAhead typeAhead;
  // Made with WS_VSCROLL: the list shows its own scroll bar while its rows run past it (the
  // style bit itself comes and goes with the bar).
  bool hasScrollBar = false;
};

int ListRowHeight(const ListBoxState& s);
// How far the pen moves up or down before its press becomes a drag that scrolls: half a row.
inline int ListDragDistance(int rowHeight) { return std::max(1, rowHeight / 2); }
// The rectangle inside the border where rows are drawn.
RECT ListRowsRect(HWND hwnd);
int ListVisibleRows(HWND hwnd, const ListBoxState& s);
// The row under a client point, or -1 when the point is below the last item.
int ListIndexAt(HWND hwnd, const ListBoxState& s, POINT client);
// Moves `top` so that `index` is shown.
void ListEnsureVisible(HWND hwnd, ListBoxState& s, int index);
// Keeps `top` inside the list after items went, the size changed or the list scrolled, and
// the list's scroll bar (when it has one) showing the rows in view.
void ListClampTop(HWND hwnd, ListBoxState& s);
RECT ListItemRect(HWND hwnd, const ListBoxState& s, int index);
void PaintListBox(HWND hwnd, ListBoxState& s);

}  // namespace qor::controls
