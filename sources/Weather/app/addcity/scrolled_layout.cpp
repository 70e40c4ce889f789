/*
 * Scrolling moves the controls themselves: the bar's position is how many pixels the shown
 * controls sit above their laid-out place. ScrollControlsTo clamps the target, tells the window
 * through the registered message, shifts every shown control by the difference and updates the
 * bar. CScrolledLayout wraps a layout so that it runs at position zero, then restores the old
 * position within the range recomputed over the new layout.
 */
#include "addcity/scrolled_layout.h"

#include "addcity/screen_metrics.h"

#include <win/window_rects.h>

#include <algorithm>
#include <vector>

namespace {

UINT ScrollMessage() {
  static const UINT message = ::RegisterWindowMessageW(u"PPCD_ScrollMessage");
  return message;
}

SCROLLINFO BarOf(HWND window) {
  SCROLLINFO bar{sizeof bar, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  ::GetScrollInfo(window, SB_VERT, &bar);
  return bar;
}

// The highest reachable position is nMax minus the page plus one, with the page counted as at
// least 1 and never below nMin. Example: a range of 0..499 with a page of 300 gives 200.
int Highest(const SCROLLINFO& bar) {
  const int page = static_cast<int>(bar.nPage);
  return std::max(bar.nMin, bar.nMax - std::max(page, 1) + 1);
}

std::vector<HWND> ShownControls(HWND window) {
  std::vector<HWND> shown;
  for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (::GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) shown.push_back(child);
  return shown;
}

// Every shown control `shift` pixels down (up when negative), in one batch.
void MoveControls(HWND window, int shift) {
  const std::vector<HWND> controls = ShownControls(window);
  HDWP batch = ::BeginDeferWindowPos(static_cast<int>(controls.size()));
  for (HWND control : controls) {
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    batch = ::DeferWindowPos(batch, control, nullptr, r.left, r.top + shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::EndDeferWindowPos(batch);
}

}  // namespace

int VerticalScrollTarget(const SCROLLINFO& bar, int request, int thumb) {
  int target = bar.nPos;
  switch (request) {
    case SB_LINEUP: target -= SCROLL_LINE_PIXELS; break;
    case SB_LINEDOWN: target += SCROLL_LINE_PIXELS; break;
    case SB_PAGEUP: target -= static_cast<int>(bar.nPage); break;
    case SB_PAGEDOWN: target += static_cast<int>(bar.nPage); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = thumb; break;
    case SB_TOP: target = bar.nMin; break;
    case SB_BOTTOM: target = Highest(bar); break;
    default: break;
  }
  // Example: at position 190 with a highest of 200, SB_PAGEDOWN with a page of 300 asks for 490,
  // which is clamped to 200.
  return std::clamp(target, bar.nMin, Highest(bar));
}

void ScrollControlsTo(HWND window, int position) {
  const SCROLLINFO bar = BarOf(window);
  position = std::clamp(position, bar.nMin, Highest(bar));
  if (position == bar.nPos) return;
  ::SendMessageW(window, ScrollMessage(), static_cast<WPARAM>(position), 0);
  // Controls move by the old position minus the new: scrolling from 0 to 40 moves them up 40
  // pixels.
  MoveControls(window, bar.nPos - position);
  ::SetScrollPos(window, SB_VERT, position, TRUE);
  ::InvalidateRect(window, nullptr, TRUE);
}

void ScrollToShowAtTop(HWND window, HWND control, int margin) {
  if (!control) return;
  RECT r{};
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
  // The control's client top plus the current position is its unscrolled top; the margin is
  // subtracted so the control ends up margin below the window's top.
  ScrollControlsTo(window, BarOf(window).nPos + r.top - margin);
}

LRESULT OnWindowVScroll(HWND window, WPARAM wParam, LPARAM lParam) {
  if (lParam) return 0;  // a scroll bar control of the window's own
  ScrollControlsTo(window, VerticalScrollTarget(BarOf(window), LOWORD(wParam), HIWORD(wParam)));
  return 0;
}

void SetScrollRangeOverControls(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  if (client.bottom <= 0) return;  // not laid out yet
  const int position = BarOf(window).nPos;
  int bottom = 0;
  for (HWND control : ShownControls(window)) {
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    // Adding the position gives each bottom its unscrolled place, so the range does not depend on
    // the current scroll.
    bottom = std::max<int>(bottom, r.bottom + position);
  }
  // Example: a lowest bottom of 480, a margin of 5 and a client height of 300 give a range of
  // 0..484 with a highest position of 185. The max with 1 keeps nMax at zero or more.
  SCROLLINFO bar{sizeof bar, SIF_RANGE | SIF_PAGE, 0, std::max(bottom + AddCityMargin(), 1) - 1,
                 static_cast<UINT>(client.bottom), 0, 0};
  ::SetScrollInfo(window, SB_VERT, &bar, TRUE);
  // A shorter range may have pulled the position back: the controls follow it.
  const int now = BarOf(window).nPos;
  if (now != position) {
    MoveControls(window, position - now);
    ::InvalidateRect(window, nullptr, TRUE);
  }
}

CScrolledLayout::CScrolledLayout(HWND window) : m_window(window), m_position(BarOf(window).nPos) {
  // Layout code then sees the controls in their unscrolled places; the old position is kept for
  // the destructor.
  ScrollControlsTo(m_window, 0);
}

CScrolledLayout::~CScrolledLayout() {
  SetScrollRangeOverControls(m_window);
  // The range is set first so that the restored position is clamped to the new range.
  ScrollControlsTo(m_window, m_position);
}
