// The list view's window procedure: creation and destruction, painting, focus, and the LVM_
// messages about rows' states, the view and colours (rows and columns: list_view_items.cpp).
#include "list_view_state.h"

#include <win/dialogs.h>

#include <algorithm>

namespace qor::controls {

NotifyTarget NotifyTarget::Of(HWND control) {
  // Reads the parent and the control's ID once, so a caller sending several notifications can
  // reuse the result instead of asking the window each time.
  return NotifyTarget{control, GetParent(control), static_cast<UINT_PTR>(GetWindowLongPtrW(control, GWLP_ID))};
}

LRESULT NotifyTarget::Send(UINT code, NMHDR* header) const {
  // The header is filled even when there is no parent, so callers can rely on it being set.
  header->hwndFrom = control;
  header->idFrom = id;
  header->code = code;
  // With no parent the notification is dropped and 0 is returned, which every caller reads as the
  // parent's default answer.
  if (!parent) return 0;
  return SendMessageW(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(header));
}

LRESULT SendNotify(HWND control, UINT code, NMHDR* header) { return NotifyTarget::Of(control).Send(code, header); }

namespace list_view {
namespace {

// Factory handed to ControlDefault for the list view's per-window state.
ControlState* Make() { return new State; }

RECT ItemRect(HWND hwnd, const State& s, int row, int part) {
  RECT r = RowRect(hwnd, s, row);
  int iconWidth = 0, iconHeight = 0;
  if (s.images[LVSIL_SMALL]) ImageList_GetIconSize(s.images[LVSIL_SMALL], &iconWidth, &iconHeight);
  // The icon strip is the small image list's icon width plus two scaled pixels. It is 0 without a
  // small image list, so labels then start at the row's left.
  const int iconRight = s.images[LVSIL_SMALL] ? ScaledPixels(2) + iconWidth : 0;
  const int firstColumnRight = s.columns.empty() ? 0 : s.columns[0].width;
  switch (part) {
    case LVIR_ICON: r.right = iconRight; break;
    case LVIR_LABEL: r.left = iconRight; r.right = firstColumnRight; break;
    case LVIR_SELECTBOUNDS:
      r.left = iconRight;
      // With full-row select the selectable area runs out to the left edge ColumnLeft gives for
      // one past the last column. Otherwise it stops at the first column's width.
      r.right = (s.extendedStyle & LVS_EX_FULLROWSELECT) ? ColumnLeft(s, static_cast<int>(s.columns.size())) : firstColumnRight;
      break;
    default: r.right = ColumnLeft(s, static_cast<int>(s.columns.size())); break;
  }
  return r;
}

LRESULT OnViewMessage(HWND hwnd, State& s, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = true;
  const int index = static_cast<int>(wParam);
  switch (message) {
    case LVM_GETNEXTITEM: return NextRow(s, index, LOWORD(lParam));
    case LVM_SETITEMSTATE: {
      auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      return item ? SetRowState(hwnd, s, index, item->state, item->stateMask) : FALSE;
    }
    case LVM_GETITEMSTATE:
      // Returns only the state bits the caller asked for in lParam. A row out of range reads as
      // having none.
      return index >= 0 && index < RowCount(s) ? (s.rowStates[index] & static_cast<UINT>(lParam)) : 0;
    case LVM_GETSELECTEDCOUNT: return SelectedCount(s);
    case LVM_GETSELECTIONMARK: return s.selectionMark;
    case LVM_SETSELECTIONMARK: {
      const int old = s.selectionMark;
      // A mark at or beyond the row count becomes -1. The previous mark is returned either way.
      s.selectionMark = static_cast<int>(lParam) < RowCount(s) ? static_cast<int>(lParam) : -1;
      return old;
    }
    case LVM_ENSUREVISIBLE:
      if (index < 0 || index >= RowCount(s)) return FALSE;
      EnsureVisible(hwnd, s, index);
      return TRUE;
    case LVM_SCROLL:
      // lParam is a vertical distance in pixels, turned into whole rows by integer division. For
      // example, 50 pixels with 18-pixel rows scrolls 2 rows, and anything under one row scrolls
      // none.
      ScrollTo(hwnd, s, s.top + static_cast<int>(lParam) / RowHeight(hwnd, s));
      return TRUE;
    case LVM_GETTOPINDEX: return s.top;
    case LVM_GETCOUNTPERPAGE: return RowsPerPage(hwnd, s);
    case LVM_HITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!info) return -1;
      int column = -1;
      info->iItem = HitTest(hwnd, s, info->pt, &info->flags, &column);
      // A miss on every column leaves column at -1, reported as subitem 0.
      info->iSubItem = std::max(column, 0);
      return info->iItem;
    }
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || index < 0 || index >= RowCount(s)) return FALSE;
      *r = ItemRect(hwnd, s, index, r->left);
      return TRUE;
    }
    case LVM_REDRAWITEMS: {
      // wParam and lParam are the first and last rows. Both are narrowed to the rows on screen;
      // the last may be one past the full page, catching a partly shown row.
      const int last = std::min(static_cast<int>(lParam), s.top + RowsPerPage(hwnd, s));
      for (int row = std::max(index, s.top); row <= last; ++row) InvalidateRow(hwnd, s, row);
      return TRUE;
    }
    case LVM_UPDATE: InvalidateRow(hwnd, s, index); return TRUE;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = s.extendedStyle;
      // A zero mask lets every bit change. For example, old 0x21, mask 0x20 and lParam 0 give
      // 0x01.
      const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
      s.extendedStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s.extendedStyle;
    case LVM_SETBKCOLOR: s.background = static_cast<COLORREF>(lParam); InvalidateRect(hwnd, nullptr, TRUE); return TRUE;
    case LVM_SETTEXTCOLOR: s.textColour = static_cast<COLORREF>(lParam); InvalidateRect(hwnd, nullptr, TRUE); return TRUE;
    case LVM_SETTEXTBKCOLOR: return TRUE;  // text is drawn over the row's background
    case LVM_GETHEADER: return 0;          // the header is drawn by the list itself
    default: *handled = false; return 0;
  }
}

void ReleaseImageLists(HWND hwnd, State& s) {
  // Shared image lists are left untouched, handles included. Otherwise each list is destroyed and
  // its slot cleared, so it is never destroyed twice.
  if (Style(hwnd) & LVS_SHAREIMAGELISTS) return;
  for (HIMAGELIST& list : s.images) {
    if (list) ImageList_Destroy(list);
    list = nullptr;
  }
}

}  // namespace
}  // namespace list_view

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace list_view;
  State* s = StateFor(hwnd);
  // Messages that come before the state exists go straight to ControlDefault, together with the
  // factory.
  if (!s) return ControlDefault(hwnd, message, wParam, lParam, &Make);
  // The whole LVM_ range is answered here. Item and column messages are tried first, then view
  // messages, and one neither knows returns 0 without reaching ControlDefault.
  if (message >= LVM_FIRST && message < LVM_FIRST + 0x100) {
    bool handled = false;
    LRESULT result = OnItemMessage(hwnd, *s, message, wParam, lParam, &handled);
    if (!handled) result = OnViewMessage(hwnd, *s, message, wParam, lParam, &handled);
    return result;
  }
  switch (message) {
    case WM_PAINT: return PaintWith(hwnd, [&](HDC dc, const RECT& area) { Paint(hwnd, *s, dc, area); });
    case WM_ERASEBKGND: return 1;  // painting covers the whole control
    case WM_CREATE:
      // Owner data is read once at creation, so changing LVS_OWNERDATA later has no effect on how
      // rows are kept.
      s->ownerData = (Style(hwnd) & LVS_OWNERDATA) != 0;
      return ControlDefault(hwnd, message, wParam, lParam, &Make);
    case WM_SIZE: {
      // Scrolling to the current top clamps it again for the new size.
      ScrollTo(hwnd, *s, s->top);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: ItemViewFocusChanged(hwnd, message); return 0;
    case WM_GETDLGCODE: return ItemViewDialogCode(lParam);
    case WM_KEYDOWN: return OnKeyDown(hwnd, *s, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: return OnPen(hwnd, *s, message, lParam);
    case WM_VSCROLL: return OnVScroll(hwnd, *s, wParam);
    case WM_SETFONT: {
      LRESULT result = ControlDefault(hwnd, message, wParam, lParam, &Make);
      // The cached line height is cleared after the default handling has taken the new font, and
      // top is clamped again. lParam, the redraw flag, decides whether to repaint now.
      s->lineHeight = 0;
      ScrollTo(hwnd, *s, s->top);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_NCDESTROY: ReleaseImageLists(hwnd, *s); return ControlDefault(hwnd, message, wParam, lParam, &Make);
    default: return ControlDefault(hwnd, message, wParam, lParam, &Make);
  }
}

}  // namespace qor::controls
