// Vertical scrolling of a page or dialog whose controls may not all fit its height (a landscape
// screen, the input panel up): the window's own scroll bar covers its controls, and a scroll
// moves every shown control by the same amount at once.
#pragma once

#include <windows.h>
#include <win/scroll_bars.h>

// One tap on a scroll arrow, in pixels.
#define SCROLL_LINE_PIXELS 15

// Where a WM_VSCROLL request (its low word) takes a bar with these values; `thumb` is the
// position the pen dragged the thumb to. Kept within the range.
int VerticalScrollTarget(const SCROLLINFO& bar, int request, int thumb);

// Moves the window's shown controls by the change to `position` (kept within the range) in one
// batch, sets the bar's position and redraws the window. The window is told the new position
// first ("PPCD_ScrollMessage", wParam) so that it can draw its title band again.
void ScrollControlsTo(HWND window, int position);

// Scrolls the window, as far as its range allows, so that the control shows `margin` below its top.
void ScrollToShowAtTop(HWND window, HWND control, int margin);

// WM_VSCROLL of the window's own bar.
LRESULT OnWindowVScroll(HWND window, WPARAM wParam, LPARAM lParam);

// Sets the bar's range over the window's shown controls and a margin below them, a page being
// the client height: the bar shows only while the controls do not fit.
void SetScrollRangeOverControls(HWND window);

// A layout (WM_SIZE) done on the unscrolled controls: made, it scrolls them back to the top;
// gone, it sets the range over them and scrolls back as far as the new range allows.
class CScrolledLayout {
 public:
  explicit CScrolledLayout(HWND window);
  ~CScrolledLayout();
  CScrolledLayout(const CScrolledLayout&) = delete;
  CScrolledLayout& operator=(const CScrolledLayout&) = delete;

 private:
  HWND m_window;
  int m_position;
};
