// The scroll bars of windows with WS_VSCROLL / WS_HSCROLL: their values, kept per window in
// the window's process, drawn outside the client area whenever the window paints, and followed
// under the pen through DefWindowProc's WM_NCLBUTTONDOWN. SB_CTL calls go to the SCROLLBAR
// control's own messages.
#include "scroll_model.h"
#include "scroll_tracking.h"

#include <win/painting.h>
#include <win/window.h>
#include <win/window_rects.h>
#include <win/window_state.h>

#include <mutex>
#include <optional>
#include <unordered_map>

namespace qor::controls {
namespace {

// Per-window values of the two bars, plus which part of which bar is held down during a drag.
struct WindowBars {
  ScrollModel vertical;
  ScrollModel horizontal;
  ScrollPart pressed = ScrollPart::None;
  bool pressedVertical = true;
  int shownPos = 0;  // where the thumb of the pressed bar is drawn while it is dragged
};

struct BarTable {
  std::mutex lock;
  std::unordered_map<HWND, WindowBars> bars;
};

BarTable& Table() {
  // Heap-allocated and never destroyed, so the table stays usable during static destruction.
  static BarTable* table = new BarTable;
  return *table;
}

// Runs `change` on the window's bars (made on first use); windows that are gone are forgotten
// now and then so the table does not grow with them.
template <class F>
auto WithBars(HWND hwnd, F change) {
  BarTable& t = Table();
  // The lock is held while `change` runs, so `change` must not call WithBars again; std::mutex is
  // not recursive.
  std::lock_guard<std::mutex> guard(t.lock);
  // Dead windows are swept out only when a new window would be added to a table of 64 or more.
  if (!t.bars.count(hwnd) && t.bars.size() >= 64) {
    for (auto it = t.bars.begin(); it != t.bars.end();) it = IsWindow(it->first) ? std::next(it) : t.bars.erase(it);
  }
  // operator[] makes default bars for a window seen for the first time.
  return change(t.bars[hwnd]);
}

ScrollModel& Pick(WindowBars& b, bool vertical) { return vertical ? b.vertical : b.horizontal; }

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
DWORD StyleBit(bool vertical) { return vertical ? WS_VSCROLL : WS_HSCROLL; }

// The bar's rectangle in window coordinates (the client area starts at the window's corner).
RECT BarRect(HWND hwnd, bool vertical) {
  RECT window{}, client{};
  GetWindowRect(hwnd, &window);
  GetClientRect(hwnd, &client);
  const int width = window.right - window.left, height = window.bottom - window.top;
  // The vertical bar lies right of the client area, and the horizontal bar below it.
  return vertical ? RECT{client.right, 0, width, client.bottom} : RECT{0, client.bottom, client.right, height};
}

void PaintBars(HWND hwnd) {
  const DWORD style = StyleOf(hwnd);
  if (!(style & (WS_VSCROLL | WS_HSCROLL)) || !(style & WS_VISIBLE)) return;
  // The bars are copied out so that painting happens without the lock held.
  WindowBars bars = WithBars(hwnd, [](WindowBars& b) { return b; });
  HDC hdc = GetWindowDC(hwnd);
  if (!hdc) return;
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  for (bool vertical : {true, false}) {
    if (!(style & StyleBit(vertical))) continue;
    const ScrollModel& model = Pick(bars, vertical);
    // Only the bar being dragged shows its pressed part, with its thumb at `shownPos` instead of
    // the model's position.
    const bool pressedHere = bars.pressed != ScrollPart::None && bars.pressedVertical == vertical;
    PaintScrollBar(hdc, BarRect(hwnd, vertical), vertical, model, enabled, pressedHere ? bars.pressed : ScrollPart::None,
                   pressedHere ? bars.shownPos : model.pos);
  }
  // The square where both bars meet belongs to neither, so it is filled here.
  if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
    RECT v = BarRect(hwnd, true), h = BarRect(hwnd, false);
    RECT corner{v.left, h.top, v.right, h.bottom};
    FillRect(hdc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
  ReleaseDC(hwnd, hdc);
}

// The client area changed with a bar shown or hidden.
void FrameChanged(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  // A WM_SIZE with the new client size lets the window lay itself out again.
  SendMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  InvalidateRect(hwnd, nullptr, TRUE);
}

bool SetBarShown(HWND hwnd, DWORD bits, bool show) {
  const DWORD style = StyleOf(hwnd);
  const DWORD now = show ? (style | bits) : (style & ~bits);
  // Returns false when the style already matched, so no resize or repaint follows.
  if (now == style) return false;
  SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(now));
  FrameChanged(hwnd);
  return true;
}

LRESULT OnNonClientPen(HWND hwnd, UINT, WPARAM hit, LPARAM lParam) {
  if (hit != HTVSCROLL && hit != HTHSCROLL) return 0;
  const bool vertical = hit == HTVSCROLL;
  if (!(StyleOf(hwnd) & StyleBit(vertical)) || !IsWindowEnabled(hwnd)) return 0;
  POINT start{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ScreenToClient(hwnd, &start);  // client coordinates are window coordinates here
  ScrollTracking t;
  t.window = hwnd;
  t.bar = BarRect(hwnd, vertical);
  t.vertical = vertical;
  t.notify = hwnd;
  // Each callback takes the lock only briefly. `paint` records the pressed part under the lock and
  // then paints after releasing it.
  t.model = [hwnd, vertical] { return WithBars(hwnd, [vertical](WindowBars& b) { return Pick(b, vertical); }); };
  t.setTrackPos = [hwnd, vertical](int pos) { WithBars(hwnd, [&](WindowBars& b) { Pick(b, vertical).trackPos = pos; }); };
  t.paint = [hwnd, vertical](ScrollPart pressed, int shownPos) {
    WithBars(hwnd, [&](WindowBars& b) {
      b.pressed = pressed;
      b.pressedVertical = vertical;
      b.shownPos = shownPos;
    });
    PaintBars(hwnd);
  };
  TrackScrollBar(t, start);
  return 0;
}

struct Register {
  Register() {
    // The constructor of this static object registers the painter and the WM_NCLBUTTONDOWN hook
    // during static initialization.
    qor::window_rects::SetNonClientPainter(&PaintBars);
    qor::window_state::SetDefaultHook(WM_NCLBUTTONDOWN, &OnNonClientPen);
  }
} registerBars;

bool IsWindowBar(int bar) { return bar == SB_VERT || bar == SB_HORZ; }

}  // namespace
}  // namespace qor::controls

using namespace qor::controls;

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!info || info->cbSize != sizeof(SCROLLINFO)) return 0;
  if (bar == SB_CTL) {
    // For SB_CTL, `hwnd` is the SCROLLBAR control itself.
    return static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  }
  if (!IsWindowBar(bar) || !qor::window_state::IsLocal(hwnd)) return 0;
  const bool vertical = bar == SB_VERT;
  bool scrollable = false;
  const int pos = WithBars(hwnd, [&](WindowBars& b) {
    ScrollModel& m = Pick(b, vertical);
    // Apply returns the position after the change, and that is what SetScrollInfo returns.
    int p = m.Apply(*info);
    scrollable = m.Scrollable();
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
      // Nothing to scroll: the bar goes, or stays greyed with SIF_DISABLENOSCROLL.
      if (!scrollable && (info->fMask & SIF_DISABLENOSCROLL)) m.disabledArrows = ESB_DISABLE_BOTH;
      else if (scrollable && m.disabledArrows == ESB_DISABLE_BOTH) m.disabledArrows = ESB_ENABLE_BOTH;
    }
    return p;
  });
  bool reshaped = false;
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    // A scrollable bar shows. An unscrollable one hides, unless SIF_DISABLENOSCROLL keeps it shown
    // and greyed.
    if (scrollable) reshaped = SetBarShown(hwnd, StyleBit(vertical), true);
    else if (!(info->fMask & SIF_DISABLENOSCROLL)) reshaped = SetBarShown(hwnd, StyleBit(vertical), false);
    else reshaped = SetBarShown(hwnd, StyleBit(vertical), true);
  }
  // When the frame changed, FrameChanged has already invalidated the window.
  if (redraw && !reshaped) PaintBars(hwnd);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (!info || info->cbSize != sizeof(SCROLLINFO)) return FALSE;
  if (bar == SB_CTL) return SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
  if (!IsWindowBar(bar) || !qor::window_state::IsLocal(hwnd)) return FALSE;
  const bool vertical = bar == SB_VERT;
  WithBars(hwnd, [&](WindowBars& b) { Pick(b, vertical).Fill(info); });
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  // A read-modify-write that returns the position from before the change.
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &info)) return 0;
  const int previous = info.nPos;
  info.nPos = pos;
  SetScrollInfo(hwnd, bar, &info, redraw);
  return previous;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO info{sizeof info, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &info, redraw);
  // Reports success whenever the window exists, whatever SetScrollInfo did.
  return IsWindow(hwnd) ? TRUE : FALSE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
  SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
  if (!minPos || !maxPos || !GetScrollInfo(hwnd, bar, &info)) return FALSE;
  *minPos = info.nMin;
  *maxPos = info.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  if (!qor::window_state::IsLocal(hwnd)) return FALSE;
  // SB_BOTH sets or clears both style bits at once; any other value is refused.
  const DWORD bits = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : bar == SB_BOTH ? WS_VSCROLL | WS_HSCROLL : 0;
  if (!bits) return FALSE;
  SetBarShown(hwnd, bits, show != FALSE);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (bar == SB_CTL) return SendMessageW(hwnd, SBM_ENABLE_ARROWS, arrows, 0) ? TRUE : FALSE;
  if (!qor::window_state::IsLocal(hwnd) || bar > SB_BOTH || bar == SB_CTL) return FALSE;
  WithBars(hwnd, [&](WindowBars& b) {
    // Only the ESB_DISABLE_* bits are kept; ESB_ENABLE_BOTH (0) enables both arrows.
    if (bar == SB_VERT || bar == SB_BOTH) b.vertical.disabledArrows = arrows & ESB_DISABLE_BOTH;
    if (bar == SB_HORZ || bar == SB_BOTH) b.horizontal.disabledArrows = arrows & ESB_DISABLE_BOTH;
  });
  PaintBars(hwnd);
  return TRUE;
}
