// The tree view's window procedure: painting, focus, and the TVM_ messages.
#include "tree_view_state.h"

#include <win/dialogs.h>

#include <cstring>

namespace qor::controls {
namespace tree_view {
namespace {

// The factory that ControlDefault is given for creating this control's state.
ControlState* Make() { return new State; }

LRESULT OnTreeMessage(HWND hwnd, State& s, UINT message, WPARAM wParam, LPARAM lParam) {
  // Many TVM_ messages name their item by an HTREEITEM in lParam, so the id is taken once here;
  // cases whose lParam is a structure or an image list do not use it.
  const ItemId id = IdOf(reinterpret_cast<HTREEITEM>(lParam));
  switch (message) {
    case TVM_INSERTITEMW: return static_cast<LRESULT>(Insert(hwnd, s, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)));
    case TVM_DELETEITEM: return Delete(hwnd, s, id);
    case TVM_EXPAND: return Expand(hwnd, s, id, static_cast<UINT>(wParam));
    case TVM_GETNEXTITEM: return static_cast<LRESULT>(NextItem(hwnd, s, id, static_cast<UINT>(wParam)));
    case TVM_SELECTITEM:
      // For TVGN_FIRSTVISIBLE, EnsureVisible runs first, then the view scrolls to the item's row
      // among the shown rows; the answer is TRUE in either case.
      if (wParam == TVGN_FIRSTVISIBLE) {
        EnsureVisible(hwnd, s, id);
        ScrollTo(hwnd, s, RowIndex(ShownRows(s), id));
        return TRUE;
      }
      // Every other code selects the item, with TVC_UNKNOWN as the cause.
      return Select(hwnd, s, id, TVC_UNKNOWN);
    case TVM_ENSUREVISIBLE: return EnsureVisible(hwnd, s, id);
    case TVM_GETITEMW: return GetItem(hwnd, s, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW: return SetItem(hwnd, s, reinterpret_cast<const TVITEMW*>(lParam));
    case TVM_GETCOUNT: return static_cast<LRESULT>(s.items.size());
    case TVM_GETVISIBLECOUNT: return RowsPerPage(hwnd, s);
    case TVM_GETINDENT: return Indent(s);
    case TVM_SETINDENT:
      s.indent = static_cast<int>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TVM_SETIMAGELIST: {
      // Only indices up to TVSIL_STATE are accepted, since wParam indexes s.images directly; the
      // answer is the list that was replaced.
      if (wParam > TVSIL_STATE) return 0;
      HIMAGELIST old = s.images[wParam];
      s.images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETIMAGELIST: return wParam <= TVSIL_STATE ? reinterpret_cast<LRESULT>(s.images[wParam]) : 0;
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (!info) return 0;
      // The hit item is both stored in the structure and returned.
      info->hItem = Handle(HitTest(hwnd, s, info->pt, &info->flags));
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return FALSE;
      // The item comes in the rectangle that the answer fills.
      HTREEITEM asked = nullptr;
      // The asked item's handle sits in the first bytes of the RECT, and memcpy reads it from
      // there without treating the RECT as a pointer.
      std::memcpy(&asked, r, sizeof asked);
      const ItemId item = IdOf(asked);
      // An item not among the shown rows answers FALSE and leaves the RECT as it came.
      if (RowIndex(ShownRows(s), item) < 0) return FALSE;
      *r = ItemRect(hwnd, s, item, wParam != 0);
      return TRUE;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace
}  // namespace tree_view

LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace tree_view;
  State* s = StateFor(hwnd);
  if (!s) return ControlDefault(hwnd, message, wParam, lParam, &Make);
  // The whole TV_ message range is handled by OnTreeMessage.
  if (message >= TV_FIRST && message < TV_FIRST + 0x100) return OnTreeMessage(hwnd, *s, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: return PaintWith(hwnd, [&](HDC dc, const RECT& area) { Paint(hwnd, *s, dc, area); });
    case WM_ERASEBKGND: return 1;  // painting covers the whole control
    // ScrollTo is run again at the unchanged top row after a resize.
    case WM_SIZE: ScrollTo(hwnd, *s, s->top); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: ItemViewFocusChanged(hwnd, message); return 0;
    case WM_GETDLGCODE: return ItemViewDialogCode(lParam);
    case WM_KEYDOWN: return OnKeyDown(hwnd, *s, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP: return OnPen(hwnd, *s, message, lParam);
    case WM_VSCROLL: return OnVScroll(hwnd, *s, wParam);
    case WM_SETFONT: {
      const LRESULT result = ControlDefault(hwnd, message, wParam, lParam, &Make);
      // The line height is cleared after the font changes, and the view then re-scrolls to the
      // same top row.
      s->lineHeight = 0;
      ScrollTo(hwnd, *s, s->top);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    // All items are deleted when the window is destroyed.
    case WM_DESTROY: DeleteAll(hwnd, *s); return 0;
    default: return ControlDefault(hwnd, message, wParam, lParam, &Make);
  }
}

}  // namespace qor::controls
