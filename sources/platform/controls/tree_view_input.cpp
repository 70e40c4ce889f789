// The tree's keys and pen: moving the selection, opening and closing branches, taps and double
// taps, each told to the parent.
#include "tree_view_state.h"

#include <algorithm>

namespace qor::controls::tree_view {
namespace {

constexpr DWORD kDoubleTapMs = 500;

// A parent's notification handler can destroy the window or give it a new State, so each handler
// checks this after a SendNotify before it touches `s` again.
bool Alive(HWND hwnd, const State& s) { return IsWindow(hwnd) && StateFor(hwnd) == &s; }

}  // namespace

LRESULT OnKeyDown(HWND hwnd, State& s, WPARAM key, LPARAM lParam) {
  NMTVKEYDOWN info{};
  info.wVKey = static_cast<WORD>(key);
  info.flags = static_cast<UINT>(HIWORD(lParam));
  SendNotify(hwnd, TVN_KEYDOWN, &info.hdr);
  // The parent's reply to TVN_KEYDOWN is ignored; the only thing checked is whether the control
  // survived the call.
  if (!Alive(hwnd, s)) return 0;

  if (key == VK_RETURN) {
    NMHDR header{};
    SendNotify(hwnd, NM_RETURN, &header);
    return 0;
  }
  const std::vector<Row> rows = ShownRows(s);
  if (rows.empty()) return 0;
  // The index is -1 when nothing is selected or the selection sits in a closed branch, so the
  // moving keys then start from row 0.
  const int index = RowIndex(rows, s.selected);
  const int last = static_cast<int>(rows.size()) - 1;
  // Keeps one row of overlap between pages and never moves less than one row: with 10 whole rows
  // in view, Page Down moves 9 rows.
  const int page = std::max(RowsPerPage(hwnd, s) - 1, 1);
  Item* item = Find(s, s.selected);
  int target = -1;
  switch (key) {
    case VK_UP: target = index < 0 ? 0 : index - 1; break;
    case VK_DOWN: target = index < 0 ? 0 : index + 1; break;
    case VK_PRIOR: target = index < 0 ? 0 : index - page; break;
    case VK_NEXT: target = index < 0 ? 0 : index + page; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = last; break;
    case VK_LEFT:
      if (!item) return 0;
      if (item->state & TVIS_EXPANDED) Expand(hwnd, s, s.selected, TVE_COLLAPSE);
      else if (item->parent) Select(hwnd, s, item->parent, TVC_BYKEYBOARD);
      return 0;
    case VK_RIGHT:
      if (!item) return 0;
      if (!(item->state & TVIS_EXPANDED)) Expand(hwnd, s, s.selected, TVE_EXPAND);
      else if (!item->children.empty()) Select(hwnd, s, item->children.front(), TVC_BYKEYBOARD);
      return 0;
    default: return 0;
  }
  // The clamp keeps every target on a real row. Up on row 0 gives -1 and becomes 0. Page Down from
  // row 15 of 20 rows with a page of 9 gives 24 and becomes 19.
  Select(hwnd, s, rows[std::clamp(target, 0, last)].id, TVC_BYKEYBOARD);
  return 0;
}

LRESULT OnPen(HWND hwnd, State& s, UINT message, LPARAM lParam) {
  // The short casts keep negative coordinates negative while the pen is captured outside the
  // window.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  UINT flags = 0;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      const ItemId id = HitTest(hwnd, s, point, &flags);
      const DWORD now = static_cast<DWORD>(GetMessageTime());
      if (id && (flags & TVHT_ONITEMBUTTON)) {
        // A tap on the button clears the double-tap memory, so a label tap right after it counts
        // as a first tap.
        s.lastTapItem = 0;
        Expand(hwnd, s, id, TVE_TOGGLE);
        return 0;
      }
      if (!id || !(flags & TVHT_ONITEM)) return 0;
      // The unsigned subtraction of message times stays correct when the tick count wraps.
      const bool doubleTap = id == s.lastTapItem && now - s.lastTapTime <= kDoubleTapMs;
      Select(hwnd, s, id, TVC_BYMOUSE);
      if (!Alive(hwnd, s)) return 0;
      if (doubleTap) {
        s.lastTapItem = 0;
        NMHDR header{};
        // The parent may take the double tap; otherwise it opens or closes the branch.
        if (!SendNotify(hwnd, NM_DBLCLK, &header) && Alive(hwnd, s)) Expand(hwnd, s, id, TVE_TOGGLE);
        return 0;
      }
      // Capture makes sure the button-up reaches this window even outside it. `penDown` means only
      // a press that landed on an item sends NM_CLICK.
      s.lastTapItem = id;
      s.lastTapTime = now;
      s.penDown = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (GetCapture() == hwnd) ReleaseCapture();
      if (!s.penDown) return 0;
      s.penDown = false;
      NMHDR header{};
      SendNotify(hwnd, NM_CLICK, &header);
      return 0;
    }
    default: return 0;
  }
}

}  // namespace qor::controls::tree_view
