// The list view's keys and pen: moving the selection, taps, double taps, holds and drags, each told
// to the parent.
#include "list_view_state.h"

#include <win/gesture.h>

#include <algorithm>
#include <cstdlib>

namespace qor::controls::list_view {
namespace {

// The longest gap between two taps on the same row that still counts as a double tap.
constexpr DWORD kDoubleTapMs = 500;

void NotifyActivate(HWND hwnd, UINT code, int row, int column, POINT point) {
  NMITEMACTIVATE info{};
  info.iItem = row;
  info.iSubItem = std::max(column, 0);
  info.ptAction = point;
  State* s = StateFor(hwnd);
  // Only rows kept by the control carry a param. Owner-data lists keep none here, so their lParam
  // stays 0.
  if (s && row >= 0 && row < static_cast<int>(s->rows.size())) info.lParam = s->rows[row].param;
  SendNotify(hwnd, code, &info.hdr);
}

// A pen held on a row: the parent may refuse (then the pen goes on as a tap or drag); true when
// the hold was recognised and the parent told to show its menu.
bool HoldShowsMenu(HWND hwnd, int row, POINT point) {
  // The high bit of GetAsyncKeyState means the button is down right now. If the pen has already
  // lifted, there is nothing to recognise as a hold.
  if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) return false;  // no pen on the screen to hold
  NMRGINFO info{};
  info.ptAction = point;
  info.dwItemSpec = static_cast<DWORD>(row);
  // A nonzero reply means the parent refuses the hold. The window is checked again because the
  // parent may have destroyed it while answering.
  if (SendNotify(hwnd, NM_RECOGNIZEGESTURE, &info.hdr) != 0 || !IsWindow(hwnd)) return false;
  SHRGINFO hold{};
  hold.cbSize = sizeof hold;
  hold.hwndClient = hwnd;
  hold.ptDown = point;
  hold.dwFlags = SHRG_RETURNCMD;
  // SHRG_RETURNCMD makes SHRecognizeGesture report the gesture instead of acting on it, and only
  // GN_CONTEXTMENU counts as a hold here.
  if (SHRecognizeGesture(&hold) != GN_CONTEXTMENU || !IsWindow(hwnd)) return false;
  NMRGINFO menu{};
  menu.ptAction = point;
  // The menu's point goes to the parent in screen coordinates, while the recognise request above
  // used client ones.
  ClientToScreen(hwnd, &menu.ptAction);
  menu.dwItemSpec = static_cast<DWORD>(row);
  SendNotify(hwnd, GN_CONTEXTMENU, &menu.hdr);
  return true;
}

POINT PointOf(LPARAM lParam) {
  // Casting each word to short keeps coordinates negative when the captured pen is left of or
  // above the window.
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

}  // namespace

LRESULT OnKeyDown(HWND hwnd, State& s, WPARAM key, LPARAM lParam) {
  NMLVKEYDOWN info{};
  info.wVKey = static_cast<WORD>(key);
  info.flags = static_cast<UINT>(HIWORD(lParam));
  SendNotify(hwnd, LVN_KEYDOWN, &info.hdr);
  // The parent sees every key first. If it destroyed or replaced the list while handling
  // LVN_KEYDOWN, the old state must not be touched.
  if (!IsWindow(hwnd) || StateFor(hwnd) != &s) return 0;  // the parent destroyed the list

  const int count = RowCount(s);
  if (key == VK_RETURN) {
    NMHDR header{};
    // Enter is reported even on an empty list and never moves the selection.
    SendNotify(hwnd, NM_RETURN, &header);
    return 0;
  }
  if (count == 0) return 0;
  const int focused = NextRow(s, -1, LVNI_FOCUSED);
  const int page = RowsPerPage(hwnd, s);
  int target = -1;
  switch (key) {
    case VK_UP: target = focused < 0 ? s.top : focused - 1; break;
    case VK_DOWN: target = focused < 0 ? s.top : focused + 1; break;
    // A page moves one row less than a page, but at least one. For example, a page of 8 with focus
    // on row 3 gives 10 for Page Down, then clamped to the last row. Without a focused row every
    // movement key lands on the top row.
    case VK_PRIOR: target = focused < 0 ? s.top : focused - std::max(page - 1, 1); break;
    case VK_NEXT: target = focused < 0 ? s.top : focused + std::max(page - 1, 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    default: return 0;
  }
  SelectRow(hwnd, s, std::clamp(target, 0, count - 1));
  return 0;
}

LRESULT OnPen(HWND hwnd, State& s, UINT message, LPARAM lParam) {
  const POINT point = PointOf(lParam);
  UINT flags = 0;
  int column = -1;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // WM_LBUTTONDBLCLK takes the same path as a press, because double taps are decided by this
      // code's own timing and distance below.
      if (GetFocus() != hwnd) SetFocus(hwnd);
      const int row = HitTest(hwnd, s, point, &flags, &column);
      const DWORD now = static_cast<DWORD>(GetMessageTime());
      const int slop = ScaledPixels(6);
      // A double tap needs the same row within kDoubleTapMs and no more than six scaled pixels
      // from the last tap on each axis. For example, taps 300 ms and 4 pixels apart on row 2
      // qualify.
      const bool doubleTap = row >= 0 && row == s.lastTapRow && now - s.lastTapTime <= kDoubleTapMs &&
                             std::abs(point.x - s.lastTap.x) <= slop && std::abs(point.y - s.lastTap.y) <= slop;
      if (row >= 0) SelectRow(hwnd, s, row);
      else SetRowState(hwnd, s, -1, 0, LVIS_SELECTED);
      if (!IsWindow(hwnd) || StateFor(hwnd) != &s) return 0;
      if (doubleTap) {
        // Forgetting the last tap keeps a third quick tap from counting as another double.
        s.lastTapRow = -1;
        s.penDown = false;
        NotifyActivate(hwnd, NM_DBLCLK, row, column, point);
        return 0;
      }
      s.penDown = true;
      s.dragStarted = false;
      s.penStart = point;
      s.lastTapRow = row;
      s.lastTapTime = now;
      s.lastTap = point;
      // Capture keeps moves and the lift coming here even when the pen leaves the list.
      SetCapture(hwnd);
      if (row >= 0 && HoldShowsMenu(hwnd, row, point) && StateFor(hwnd) == &s) {
        // The menu took the pen: its lifting is no tap.
        s.penDown = false;
        s.lastTapRow = -1;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!s.penDown || s.dragStarted) return 0;
      const int slop = ScaledPixels(6);
      // A move within six scaled pixels of the press on both axes is still part of a tap.
      if (std::abs(point.x - s.penStart.x) <= slop && std::abs(point.y - s.penStart.y) <= slop) return 0;
      s.dragStarted = true;
      s.lastTapRow = -1;
      // The dragged row is the one under the press point, not where the pen is now.
      const int row = HitTest(hwnd, s, s.penStart, &flags, &column);
      if (row >= 0) NotifyRow(hwnd, LVN_BEGINDRAG, row, 0, 0, 0, s.penStart);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (GetCapture() == hwnd) ReleaseCapture();
      // Capture is released first, even for a lift that no press of this list started.
      if (!s.penDown) return 0;
      s.penDown = false;
      if (s.dragStarted) return 0;
      const int row = HitTest(hwnd, s, s.penStart, &flags, &column);
      // A lift without a drag is a click at the press point. It is reported even on empty space,
      // with row -1.
      NotifyActivate(hwnd, NM_CLICK, row, column, s.penStart);
      return 0;
    }
    default: return 0;
  }
}

}  // namespace qor::controls::list_view
