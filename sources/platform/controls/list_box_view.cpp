// The list box's rows: their height from the font, which are shown (and its scroll bar showing
// them), and the flat drawing with the selected row in the highlight colours.
#include "list_box_state.h"
#include "control_look.h"
#include "item_views.h"

#include <algorithm>

namespace qor::controls {
namespace {

// WS_BORDER takes one scaled pixel from each side, so the rows rectangle and the frame both move
// when the style changes.
int Border(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & WS_BORDER) ? ScaledPixels(1) : 0; }

}  // namespace

int ListRowHeight(const ListBoxState& s) {
  // With no set height, a row is the font's line height plus two scaled pixels.
  return s.itemHeight > 0 ? s.itemHeight : FontLineHeight(s.font) + ScaledPixels(2);
}

RECT ListRowsRect(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  const int border = Border(hwnd);
  InflateRect(&r, -border, -border);
  return r;
}

int ListVisibleRows(HWND hwnd, const ListBoxState& s) {
  const RECT r = ListRowsRect(hwnd);
  // Only whole rows count, and never fewer than one. For example, 100 pixels at 18 a row gives 5.
  // A list shorter than one row still gives 1, so the clamps below always have a page to work
  // with.
  return std::max(1, static_cast<int>(r.bottom - r.top) / ListRowHeight(s));
}

int ListIndexAt(HWND hwnd, const ListBoxState& s, POINT client) {
  const RECT r = ListRowsRect(hwnd);
  // A point above the rows gives the row just before `top`. When top is already 0 it gives 0, and
  // -1 only when the list is empty.
  if (client.y < r.top) return s.top > 0 ? s.top - 1 : (s.items.Count() ? 0 : -1);
  const int index = s.top + (client.y - r.top) / ListRowHeight(s);
  return index < static_cast<int>(s.items.Count()) ? index : -1;
}

void ListClampTop(HWND hwnd, ListBoxState& s) {
  const int count = static_cast<int>(s.items.Count()), visible = ListVisibleRows(hwnd, s);
  // The highest top still leaves a full page in view. For example, 10 items with 4 visible keep
  // top within 0 to 6. With fewer items than a page, top is 0.
  s.top = std::clamp(s.top, 0, std::max(0, count - visible));
  if (s.hasScrollBar) ShowRowsOnScrollBar(hwnd, s.top, visible, count);
}

void ListEnsureVisible(HWND hwnd, ListBoxState& s, int index) {
  if (index < 0) return;
  const int rows = ListVisibleRows(hwnd, s);
  if (index < s.top) s.top = index;
  else if (index >= s.top + rows) s.top = index - rows + 1;
  ListClampTop(hwnd, s);
}

RECT ListItemRect(HWND hwnd, const ListBoxState& s, int index) {
  const RECT r = ListRowsRect(hwnd);
  const int h = ListRowHeight(s);
  const int y = r.top + (index - s.top) * h;
  return RECT{r.left, y, r.right, y + h};
}

void PaintListBox(HWND hwnd, ListBoxState& s) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  const bool enabled = IsWindowEnabled(hwnd);
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  if (Border(hwnd)) DrawFlatFrame(dc, client, s.focused, enabled);
  const RECT rows = ListRowsRect(hwnd);
  const int margin = ScaledPixels(2);
  for (int i = s.top; i < static_cast<int>(s.items.Count()); ++i) {
    RECT row = ListItemRect(hwnd, s, i);
    if (row.top >= rows.bottom) break;
    // The partly shown last row is cut at the rows' bottom so it never covers the border.
    row.bottom = std::min(row.bottom, rows.bottom);
    const bool selected = i == s.selection;
    if (selected) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    RECT text = row;
    text.left += margin;
    text.right -= margin;
    DrawRowText(dc, s.font, text, s.items[static_cast<size_t>(i)].text,
                GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  }
  EndPaint(hwnd, &paint);
}

}  // namespace qor::controls
