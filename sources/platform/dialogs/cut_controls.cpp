// A scrolling dialog shows each control whole or not at all. Its bar moves the controls by
// pixels, so the dialog's edges (the top, the bottom over the input panel or a sheet's tabs) fall
// anywhere across them; a control the edge would cut is kept out of sight instead, drawing
// nothing and letting the pen pass, until a scroll brings it whole into view. The controls keep
// WS_VISIBLE: a dialog that scrolls by itself still moves them and counts them in its range.
#include "dialog_state.h"

#include <win/painting.h>
#include <win/window_rects.h>
#include <win/window_state.h>

namespace qor::dialogs {

void KeepCutControlsOutOfSight(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  if (client.bottom <= 0) return;  // not laid out yet
  const bool scrolls = (static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)) & WS_VSCROLL) != 0;
  constexpr DWORD kMark = qor::window_state::kExStyleOutOfSight;
  for (const auto& child : qor::window_state::LocalChildren(dialog)) {
    const RECT& r = child.rect;
    // A control taller than the view can never show whole: it shows as much as fits.
    const bool fits = r.bottom - r.top <= client.bottom;
    const bool crossesAnEdge = r.top < client.bottom && r.bottom > 0 && (r.top < 0 || r.bottom > client.bottom);
    const bool cut = scrolls && (child.style & WS_VISIBLE) && fits && crossesAnEdge;
    if (cut == ((child.exStyle & kMark) != 0)) continue;
    SetWindowLongPtrW(child.hwnd, GWL_EXSTYLE, static_cast<LONG_PTR>(cut ? child.exStyle | kMark : child.exStyle & ~kMark));
    if (cut) InvalidateRect(dialog, &r, TRUE);  // what it drew of itself goes
    else InvalidateRect(child.hwnd, nullptr, TRUE);  // it draws itself whole again
  }
}

}  // namespace qor::dialogs
