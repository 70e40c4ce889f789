// The SCROLLBAR control: a bar filling the control (SBS_VERT or SBS_HORZ) that tells its
// parent WM_VSCROLL / WM_HSCROLL with lParam the control, and answers the SBM_* messages that
// SetScrollInfo and the other calls send it with SB_CTL.
#include "control_base.h"
#include "scroll_model.h"
#include "scroll_tracking.h"

namespace qor::controls {
namespace {

// Per-window state. While a part is held, pressed and shownPos carry the drag's look, so the thumb
// can follow the pen at shownPos while model.pos keeps the committed value.
struct ScrollBarState : ControlState {
  // A new bar starts with max 0, whatever ScrollModel's own default is.
  ScrollBarState() { model.max = 0; }
  ScrollModel model;
  ScrollPart pressed = ScrollPart::None;
  int shownPos = 0;
};

ControlState* MakeScrollBar() { return new ScrollBarState; }

bool IsVertical(HWND hwnd) { return (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & SBS_VERT) != 0; }

void Paint(HWND hwnd, const ScrollBarState& s) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (hdc) {
    RECT client{};
    GetClientRect(hwnd, &client);
    const bool pressed = s.pressed != ScrollPart::None;
    PaintScrollBar(hdc, client, IsVertical(hwnd), s.model, IsWindowEnabled(hwnd) != FALSE, s.pressed,
                   pressed ? s.shownPos : s.model.pos);
  }
  // EndPaint runs even when BeginPaint gave no context.
  EndPaint(hwnd, &ps);
}

void Redraw(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, FALSE);
  // UpdateWindow paints before returning, so each tracking step shows at once instead of waiting
  // for the next WM_PAINT.
  UpdateWindow(hwnd);
}

// Returns the position after Apply has clamped it. Redraw only invalidates, so the bar is painted
// at the next WM_PAINT.
int SetInfo(HWND hwnd, ScrollBarState& s, const SCROLLINFO& info, bool redraw) {
  int pos = s.model.Apply(info);
  if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
  return pos;
}

// Hands TrackScrollBar a ScrollTracking whose callbacks reach the model only through the window's
// state. The parent is told with this control as lParam, and the press point comes from lParam's
// signed words.
void Track(HWND hwnd, LPARAM lParam) {
  ScrollTracking t;
  t.window = hwnd;
  GetClientRect(hwnd, &t.bar);
  t.vertical = IsVertical(hwnd);
  t.notify = GetParent(hwnd);
  t.control = reinterpret_cast<LPARAM>(hwnd);
  // The control may be destroyed by its parent in the middle of a scroll: look it up each time.
  t.model = [hwnd] {
    auto* s = StateAs<ScrollBarState>(hwnd);
    return s ? s->model : ScrollModel{};
  };
  t.setTrackPos = [hwnd](int pos) {
    if (auto* s = StateAs<ScrollBarState>(hwnd)) s->model.trackPos = pos;
  };
  t.paint = [hwnd](ScrollPart pressed, int shownPos) {
    auto* s = StateAs<ScrollBarState>(hwnd);
    if (!s) return;
    s->pressed = pressed;
    s->shownPos = shownPos;
    Redraw(hwnd);
  };
  TrackScrollBar(t, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
}

}  // namespace

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = StateAs<ScrollBarState>(hwnd);
  // Without state yet, ControlDefault is given the factory that makes it.
  if (!s) return ControlDefault(hwnd, message, wParam, lParam, &MakeScrollBar);
  switch (message) {
    case WM_PAINT: Paint(hwnd, *s); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: Track(hwnd, lParam); return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case SBM_SETSCROLLINFO: {
      auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
      // A wrong cbSize is refused with 0, changing nothing.
      if (!info || info->cbSize != sizeof(SCROLLINFO)) return 0;
      return SetInfo(hwnd, *s, *info, wParam != 0);
    }
    case SBM_GETSCROLLINFO: {
      auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!info || info->cbSize != sizeof(SCROLLINFO)) return FALSE;
      s->model.Fill(info);
      return TRUE;
    }
    case SBM_SETPOS: {
      int previous = s->model.pos;
      // Only SIF_POS is set, so Apply clamps the new position: with range 0..10 and page 3,
      // SBM_SETPOS 20 stores 8 and returns the earlier position.
      SetInfo(hwnd, *s, SCROLLINFO{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0}, lParam != 0);
      return previous;
    }
    case SBM_GETPOS: return s->model.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int previous = s->model.pos;
      // wParam is the new minimum and lParam the maximum; Apply re-clamps the position into them.
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
      SetInfo(hwnd, *s, info, message == SBM_SETRANGEREDRAW);
      return previous;
    }
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<LPINT>(wParam) = s->model.min;
      if (lParam) *reinterpret_cast<LPINT>(lParam) = s->model.max;
      return 0;
    case SBM_ENABLE_ARROWS:
      // Keeps only the two ESB_DISABLE bits; with both set, LayOut draws no thumb.
      s->model.disabledArrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    default: break;
  }
  return ControlDefault(hwnd, message, wParam, lParam, &MakeScrollBar);
}

}  // namespace qor::controls
