// What the list, tree and tab controls share: sizes that follow the screen's dpi, the first row
// to show after a scroll request, painting, focus and the keys they want from a dialog.
#pragma once

#include <win/painting.h>
#include <win/gdi.h>
#include <win/window.h>

namespace qor::controls {

// A size given for a 96-dpi screen, on this device's screen.
int DpiScaled(int px96);

// The first row to show after the WM_VSCROLL request in `request`, from `top` with `page` rows
// on the screen and `count` rows in all (not yet kept within range).
int RowScrollTarget(WPARAM request, int top, int page, int count);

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
