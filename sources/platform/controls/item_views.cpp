#include "item_views.h"

#include <win/dialogs.h>
#include <win/notify.h>

namespace qor::controls {

int DpiScaled(int px96) { return px96 * GetDeviceCaps(nullptr, LOGPIXELSY) / 96; }

int RowScrollTarget(WPARAM request, int top, int page, int count) {
  // WM_VSCROLL request codes.
  enum : WORD { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5,
                kTop = 6, kBottom = 7 };
  switch (LOWORD(request)) {
    case kLineUp: return top - 1;
    case kLineDown: return top + 1;
    case kPageUp: return top - page;
    case kPageDown: return top + page;
    case kThumbTrack:
    case kThumbPosition: return static_cast<int>(HIWORD(request));
    case kTop: return 0;
    case kBottom: return count;
    default: return top;
  }
}

LRESULT ItemViewDialogCode(LPARAM lParam) {
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
  return code;
}

void ItemViewFocusChanged(HWND hwnd, UINT message) {
  InvalidateRect(hwnd, nullptr, TRUE);
  NMHDR header{};
  SendNotify(hwnd, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &header);
}

}  // namespace qor::controls
