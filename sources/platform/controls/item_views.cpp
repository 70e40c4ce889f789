#include "item_views.h"

#include <win/dialogs.h>
#include <win/notify.h>
#include <win/scroll_bars.h>

#include <algorithm>

namespace qor::controls {

int RowScrollTarget(HWND hwnd, WPARAM request, int top, int page, int count) {
  // WM_VSCROLL request codes.
  enum : WORD { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5,
                kTop = 6, kBottom = 7 };
  switch (LOWORD(request)) {
    case kLineUp: return top - 1;
    case kLineDown: return top + 1;
    case kPageUp: return top - page;
    case kPageDown: return top + page;
    case kThumbTrack:
    case kThumbPosition: {
      const int sent = HIWORD(request);
      SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      // A request another window made up carries only its 16 bits; the bar's own tracking
      // position is taken when it agrees with them.
      if (GetScrollInfo(hwnd, SB_VERT, &info) && (info.nTrackPos & 0xFFFF) == sent) return info.nTrackPos;
      return sent;
    }
    case kTop: return 0;
    case kBottom: return count;
    default: return top;
  }
}

void ShowRowsOnScrollBar(HWND hwnd, int top, int page, int count) {
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(count - 1, 0),
                  static_cast<UINT>(std::max(page, 1)), top, 0};
  if (count <= page) info.nMax = 0, info.nPage = 0, info.nPos = 0;
  // Called on every move and row change: a bar that already shows these rows is not redrawn.
  SCROLLINFO shown{sizeof shown, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  const bool barShown = (GetWindowLongW(hwnd, GWL_STYLE) & WS_VSCROLL) != 0;
  if (barShown == (count > page) && GetScrollInfo(hwnd, SB_VERT, &shown) && shown.nMin == info.nMin &&
      shown.nMax == info.nMax && shown.nPage == info.nPage && shown.nPos == info.nPos)
    return;
  SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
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
