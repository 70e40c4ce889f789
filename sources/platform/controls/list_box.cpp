// The list box: one selected row, chosen by pen (a tap, a drag, a double tap) or by the arrow,
// page, Home and End keys and by a letter. Made with WS_VSCROLL it shows a scroll bar while its
// rows run past it; the bar, a drag on the rows and the wheel scroll them. With LBS_NOTIFY the parent hears LBN_SELCHANGE when
// the user changed the selection and LBN_DBLCLK on a double tap; LB_SETCURSEL says nothing.
#include "list_box_state.h"
#include "item_views.h"

#include <win/dialogs.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <cwctype>

namespace qor::controls {
namespace {

constexpr DWORD kDoubleTapMs = 500;

ControlState* MakeListBox() { return new ListBoxState; }

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

void Notify(HWND hwnd, WORD code) {
  if (Style(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, code);
}

// Selects a row as the user did; true when the selection moved.
bool UserSelect(HWND hwnd, ListBoxState& s, int index) {
  if (s.items.Count() == 0) return false;
  index = std::clamp(index, 0, static_cast<int>(s.items.Count()) - 1);
  ListEnsureVisible(hwnd, s, index);
  InvalidateRect(hwnd, nullptr, FALSE);
  if (index == s.selection) return false;
  s.selection = index;
  Notify(hwnd, LBN_SELCHANGE);
  return true;
}

bool OnKey(HWND hwnd, ListBoxState& s, UINT vk) {
  const int page = ListVisibleRows(hwnd, s);
  const int current = s.selection;
  switch (vk) {
    case VK_UP: UserSelect(hwnd, s, current < 0 ? 0 : current - 1); return true;
    case VK_DOWN: UserSelect(hwnd, s, current + 1); return true;
    case VK_PRIOR: UserSelect(hwnd, s, current - page + 1); return true;
    case VK_NEXT: UserSelect(hwnd, s, std::max(current, 0) + page - 1); return true;
    case VK_HOME: UserSelect(hwnd, s, 0); return true;
    case VK_END: UserSelect(hwnd, s, static_cast<int>(s.items.Count()) - 1); return true;
    default: return false;
  }
}

void OnChar(HWND hwnd, ListBoxState& s, WCHAR c) {
  if (c < u' ') return;
  const long found = s.typeAhead.Next(s.items, s.selection, c, static_cast<DWORD>(GetMessageTime()));
  if (found >= 0) UserSelect(hwnd, s, static_cast<int>(found));
}

void OnPen(HWND hwnd, ListBoxState& s, UINT message, LPARAM lParam) {
  const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (message == WM_LBUTTONDOWN) {
    // A drop-down list leaves the focus with its combo box.
    if ((Style(hwnd) & WS_CHILD) && GetFocus() != hwnd) SetFocus(hwnd);
    SetCapture(hwnd);
    s.tracking = true;
    s.pressY = at.y;
    s.pressTop = s.top;
    s.dragScrolling = false;
    const int index = ListIndexAt(hwnd, s, at);
    if (index < 0) return;
    const DWORD now = static_cast<DWORD>(GetMessageTime());
    const bool doubleTap = index == s.lastTapIndex && now - s.lastTapTime <= kDoubleTapMs;
    UserSelect(hwnd, s, index);
    s.lastTapIndex = doubleTap ? -1 : index;
    s.lastTapTime = now;
    if (doubleTap) Notify(hwnd, LBN_DBLCLK);
  } else if (s.tracking && message == WM_MOUSEMOVE) {
    const int rowHeight = std::max(1, ListRowHeight(s));
    if (!s.dragScrolling && std::abs(at.y - s.pressY) >= ListDragDistance(rowHeight)) s.dragScrolling = true;
    if (s.dragScrolling) {
      // The rows follow the pen, as a person drags a list on a touch screen.
      const int top = s.pressTop - (at.y - s.pressY) / rowHeight;
      if (top != s.top) {
        s.top = top;
        ListClampTop(hwnd, s);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return;
    }
    // Dragging past the top or bottom edge scrolls a row at a time.
    const RECT rows = ListRowsRect(hwnd);
    int index = ListIndexAt(hwnd, s, at);
    if (at.y >= rows.bottom) index = std::min(s.top + ListVisibleRows(hwnd, s), static_cast<int>(s.items.Count()) - 1);
    if (index >= 0) UserSelect(hwnd, s, index);
  } else if (s.tracking && message == WM_LBUTTONUP) {
    s.tracking = false;
    ReleaseCapture();
  }
}

// Shows the rows from `top` on (kept within the list); the selection stays where it is.
void ScrollRows(HWND hwnd, ListBoxState& s, int top) {
  if (top == s.top) return;
  s.top = top;
  ListClampTop(hwnd, s);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Three rows a notch, as desktops turn lists; a part of a notch (a fine touchpad) a row.
int WheelRows(WPARAM wParam) {
  const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
  const int rows = -delta * 3 / WHEEL_DELTA;
  return rows != 0 ? rows : (delta > 0 ? -1 : delta < 0 ? 1 : 0);
}

std::optional<ItemOp> ItemOpOf(UINT message) {
  switch (message) {
    case LB_ADDSTRING: return ItemOp::Add;
    case LB_INSERTSTRING: return ItemOp::Insert;
    case LB_DELETESTRING: return ItemOp::Delete;
    case LB_RESETCONTENT: return ItemOp::Reset;
    case LB_GETCOUNT: return ItemOp::Count;
    case LB_GETTEXT: return ItemOp::GetText;
    case LB_GETTEXTLEN: return ItemOp::GetTextLength;
    case LB_GETITEMDATA: return ItemOp::GetData;
    case LB_SETITEMDATA: return ItemOp::SetData;
    case LB_FINDSTRING: return ItemOp::Find;
    case LB_FINDSTRINGEXACT: return ItemOp::FindExact;
    default: return std::nullopt;
  }
}

LRESULT OnListMessage(HWND hwnd, ListBoxState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto* text = reinterpret_cast<const WCHAR*>(lParam);
  if (const auto op = ItemOpOf(message)) {
    const LRESULT answer = AnswerItemMessage(s.items, &s.selection, Style(hwnd) & LBS_SORT, *op, wParam, lParam);
    if (*op == ItemOp::Reset) s.top = 0;
    ListClampTop(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
    return answer;
  }
  switch (message) {
    case LB_GETCURSEL: return s.selection;
    case LB_SETCURSEL: {
      const bool ok = s.items.Valid(wParam);
      s.selection = ok ? static_cast<int>(wParam) : LB_ERR;
      ListEnsureVisible(hwnd, s, s.selection);
      InvalidateRect(hwnd, nullptr, FALSE);
      return ok ? static_cast<LRESULT>(wParam) : LB_ERR;
    }
    case LB_SELECTSTRING: {
      const long found = text ? s.items.Find(static_cast<LONG_PTR>(wParam), text, false) : -1;
      if (found >= 0) OnListMessage(hwnd, s, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
      return found;
    }
    case LB_GETTOPINDEX: return s.top;
    case LB_SETTOPINDEX:
      if (wParam >= s.items.Count() && s.items.Count()) return LB_ERR;
      s.top = static_cast<int>(wParam);
      ListClampTop(hwnd, s);
      InvalidateRect(hwnd, nullptr, FALSE);
      return LB_OKAY;
    case LB_GETITEMHEIGHT: return ListRowHeight(s);
    case LB_SETITEMHEIGHT:
      if (lParam <= 0 || lParam > 255) return LB_ERR;
      s.itemHeight = static_cast<int>(lParam);
      ListClampTop(hwnd, s);
      InvalidateRect(hwnd, nullptr, FALSE);
      return LB_OKAY;
    case LB_GETITEMRECT: {
      auto* out = reinterpret_cast<RECT*>(lParam);
      if (!out || !s.items.Valid(wParam)) return LB_ERR;
      *out = ListItemRect(hwnd, s, static_cast<int>(wParam));
      return LB_OKAY;
    }
    case LB_ITEMFROMPOINT: {
      const int index = ListIndexAt(hwnd, s, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      // High word 1: the point is below the last item (the nearest item is given).
      return index >= 0 ? MAKELRESULT(index, 0) : MAKELRESULT(std::max<int>(0, static_cast<int>(s.items.Count()) - 1), 1);
    }
    default: return ControlDefault(hwnd, message, wParam, lParam, &MakeListBox);
  }
}

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = StateAs<ListBoxState>(hwnd);
  if (!s) return ControlDefault(hwnd, message, wParam, lParam, &MakeListBox);
  if (message >= LB_ADDSTRING && message <= LB_ITEMFROMPOINT) return OnListMessage(hwnd, *s, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      // The bar is shown once there are more rows than room (ListClampTop).
      if (Style(hwnd) & WS_VSCROLL) {
        s->hasScrollBar = true;
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(Style(hwnd) & ~WS_VSCROLL));
      }
      return 0;
    case WM_VSCROLL:
      ScrollRows(hwnd, *s, RowScrollTarget(hwnd, wParam, s->top, ListVisibleRows(hwnd, *s), static_cast<int>(s->items.Count())));
      return 0;
    case WM_MOUSEWHEEL: ScrollRows(hwnd, *s, s->top + WheelRows(wParam)); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = message == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, FALSE);
      Notify(hwnd, s->focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN: return OnKey(hwnd, *s, static_cast<UINT>(wParam)) ? 0 : DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CHAR: OnChar(hwnd, *s, static_cast<WCHAR>(wParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: OnPen(hwnd, *s, message, lParam); return 0;
    case WM_SIZE: ListClampTop(hwnd, *s); return 0;
    case WM_SETFONT:
      ControlDefault(hwnd, message, wParam, lParam, &MakeListBox);
      if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_ERASEBKGND: return 1;  // painting fills the background itself
    case WM_PAINT: PaintListBox(hwnd, *s); return 0;
    default: return ControlDefault(hwnd, message, wParam, lParam, &MakeListBox);
  }
}

}  // namespace qor::controls
