// What the list, tree and tab controls share: the first row to show after a scroll request,
// their own scroll bar, painting, focus and the keys they want from a dialog.
#pragma once

#include "control_look.h"

#include <win/painting.h>
#include <win/gdi.h>
#include <win/window.h>

namespace qor::controls {

// The first row to show after the WM_VSCROLL request in `request`, from `top` with `page` rows
// on the screen and `count` rows in all (not yet kept within range). A thumb dragged on the
// window's own bar gives its full position, past the 16 bits the request carries.
int RowScrollTarget(HWND hwnd, WPARAM request, int top, int page, int count);

// The window's own vertical scroll bar shows rows `top` to `top + page` of `count`; it goes
// away while every row fits.
void ShowRowsOnScrollBar(HWND hwnd, int top, int page, int count);

// WM_GETDLGCODE of the list and tree views: arrows and letters, and the action key (the
// message a dialog asks about is in `lParam`).
LRESULT ItemViewDialogCode(LPARAM lParam);
// WM_SETFOCUS / WM_KILLFOCUS: redrawn (the selection's colour follows the focus) and told to the
// parent as NM_SETFOCUS / NM_KILLFOCUS.
void ItemViewFocusChanged(HWND hwnd, UINT message);

// WM_PAINT: `paint(dc, area)` between BeginPaint and EndPaint.
template <class PaintFunction>
LRESULT PaintWith(HWND hwnd, PaintFunction paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  paint(dc, ps.rcPaint);
  EndPaint(hwnd, &ps);
  return 0;
}

}  // namespace qor::controls
