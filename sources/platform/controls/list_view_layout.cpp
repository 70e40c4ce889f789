// Where the list view's header, rows and columns lie, and scrolling by rows.
#include "list_view_state.h"

#include <win/scroll_bars.h>
#include <win/window_rects.h>

#include <algorithm>

namespace qor::controls::list_view {

State* StateFor(HWND hwnd) { return StateAs<State>(hwnd); }

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

int RowCount(const State& s) { return static_cast<int>(s.rowStates.size()); }

int LineHeight(const State& s) {
  // A lineHeight of 0 means the font has not been measured yet, so the first call measures it and
  // stores the result through the const reference; later calls reuse the stored value.
  if (s.lineHeight == 0) const_cast<State&>(s).lineHeight = FontLineHeight(s.font);
  return s.lineHeight;
}

int HeaderHeight(HWND hwnd) {
  if (Style(hwnd) & LVS_NOCOLUMNHEADER) return 0;
  const State* s = StateFor(hwnd);
  // With no State on the window, the height comes from FontLineHeight(nullptr) instead of the
  // control's font. The header band is the line height plus 4 scaled pixels.
  return (s ? LineHeight(*s) : FontLineHeight(nullptr)) + ScaledPixels(4);
}

int RowHeight(HWND, const State& s) {
  // A row is one text line plus 2 scaled pixels, raised to fit a small icon. For example, a line
  // of 16 and icons of 16 give max(18, 17) = 18.
  int height = LineHeight(s) + ScaledPixels(2);
  if (s.images[LVSIL_SMALL]) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s.images[LVSIL_SMALL], &cx, &cy);
    height = std::max(height, cy + ScaledPixels(1));
  }
  // The floor of 1 keeps the divisions by RowHeight in RowsPerPage, HitTest and Paint from
  // dividing by zero.
  return std::max(height, 1);
}

int RowsPerPage(HWND hwnd, const State& s) {
  RECT client{};
  GetClientRect(hwnd, &client);
  // Only whole rows count. For example, a client bottom of 200, a header of 20 and rows of 18 give
  // 180 / 18 = 10 rows. A window shorter than one row still reports 1.
  const int rows = (client.bottom - HeaderHeight(hwnd)) / RowHeight(hwnd, s);
  return std::max(rows, 1);
}

RECT RowRect(HWND hwnd, const State& s, int row) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const int height = RowHeight(hwnd, s);
  // Rows above s.top get a negative top, because the position is measured from the first row
  // shown.
  const int top = HeaderHeight(hwnd) + (row - s.top) * height;
  return RECT{0, top, client.right, top + height};
}

int ColumnLeft(const State& s, int column) {
  int left = 0;
  // Columns past the end are skipped, so passing columns.size() gives the width of all columns
  // together.
  for (int c = 0; c < column && c < static_cast<int>(s.columns.size()); ++c) left += s.columns[c].width;
  return left;
}

int HitTest(HWND hwnd, const State& s, POINT point, UINT* flags, int* column) {
  *flags = LVHT_NOWHERE;
  *column = -1;
  RECT client{};
  GetClientRect(hwnd, &client);
  const int header = HeaderHeight(hwnd);
  if (point.y < header) {
    *flags = LVHT_ABOVE;
    return -1;
  }
  // The row is worked out before the bottom-edge test, so a point below the client area over rows
  // that do not exist reports LVHT_NOWHERE, not LVHT_BELOW.
  const int row = s.top + (point.y - header) / RowHeight(hwnd, s);
  if (row >= RowCount(s)) {
    *flags = LVHT_NOWHERE;
    return -1;
  }
  if (point.y >= client.bottom) {
    *flags = LVHT_BELOW;
    return -1;
  }
  int left = 0;
  for (int c = 0; c < static_cast<int>(s.columns.size()); ++c) {
    const int right = left + s.columns[c].width;
    if (point.x >= left && point.x < right) {
      *column = c;
      break;
    }
    left = right;
  }
  if (*column < 0) return -1;  // right of the last column
  if (*column > 0) {
    // Other columns belong to the row only when the whole row is selectable.
    if (!(s.extendedStyle & LVS_EX_FULLROWSELECT)) return -1;
    *flags = LVHT_ONITEMLABEL;
    return row;
  }
  // The icon area runs from the left edge to 2 scaled pixels plus the icon width, which is where
  // PaintRow draws the icon. Without a small image list, every hit in column 0 counts as the
  // label.
  int iconRight = 0;
  if (s.images[LVSIL_SMALL]) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s.images[LVSIL_SMALL], &cx, &cy);
    iconRight = ScaledPixels(2) + cx;
  }
  *flags = point.x < iconRight ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
  return row;
}

void InvalidateRow(HWND hwnd, const State& s, int row) {
  // The range includes s.top + RowsPerPage, so the partly shown row below the last whole one is
  // also redrawn.
  if (row < s.top || row > s.top + RowsPerPage(hwnd, s)) return;
  const RECT r = RowRect(hwnd, s, row);
  InvalidateRect(hwnd, &r, TRUE);
}

void UpdateScrollBar(HWND hwnd, const State& s) {
  if (Style(hwnd) & LVS_NOSCROLL) return;
  ShowRowsOnScrollBar(hwnd, s.top, RowsPerPage(hwnd, s), RowCount(s));
}

void ScrollTo(HWND hwnd, State& s, int top) {
  // For example, 25 rows and a page of 10 give a last top of 15. With fewer rows than a page, the
  // last top is 0.
  const int last = std::max(0, RowCount(s) - RowsPerPage(hwnd, s));
  top = std::clamp(top, 0, last);
  // The scroll bar is refreshed even when the top stays the same, so a changed row count or page
  // size still shows on it.
  if (top == s.top) return UpdateScrollBar(hwnd, s);
  s.top = top;
  RECT rows{};
  GetClientRect(hwnd, &rows);
  // Only the area below the header is invalidated, so the header is not redrawn by a scroll.
  rows.top = HeaderHeight(hwnd);
  InvalidateRect(hwnd, &rows, TRUE);
  UpdateScrollBar(hwnd, s);
}

void EnsureVisible(HWND hwnd, State& s, int row) {
  if (row < 0 || row >= RowCount(s)) return;
  const int page = RowsPerPage(hwnd, s);
  // A row above the page becomes the first row shown; a row below it becomes the last whole row.
  // For example, with top 0, a page of 10 and row 14, the new top is 14 - 10 + 1 = 5.
  if (row < s.top) ScrollTo(hwnd, s, row);
  else if (row >= s.top + page) ScrollTo(hwnd, s, row - page + 1);
}

LRESULT OnVScroll(HWND hwnd, State& s, WPARAM wParam) {
  // RowScrollTarget turns the scroll code into a wanted top row, and ScrollTo clamps it to the
  // valid range.
  ScrollTo(hwnd, s, RowScrollTarget(hwnd, wParam, s.top, RowsPerPage(hwnd, s), RowCount(s)));
  return 0;
}

}  // namespace qor::controls::list_view
