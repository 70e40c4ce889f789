// The list box's rows: their height from the font, which are shown, and the flat drawing with
// the selected row in the highlight colours.
#include "list_box_state.h"
#include "control_look.h"

#include <algorithm>

namespace qor::controls {
namespace {

int Border(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & WS_BORDER) ? ScaledPixels(1) : 0; }

}  // namespace

int ListRowHeight(const ListBoxState& s) {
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
  return std::max(1, static_cast<int>(r.bottom - r.top) / ListRowHeight(s));
}

int ListIndexAt(HWND hwnd, const ListBoxState& s, POINT client) {
  const RECT r = ListRowsRect(hwnd);
  if (client.y < r.top) return s.top > 0 ? s.top - 1 : (s.items.Count() ? 0 : -1);
  const int index = s.top + (client.y - r.top) / ListRowHeight(s);
  return index < static_cast<int>(s.items.Count()) ? index : -1;
}

void ListClampTop(HWND hwnd, ListBoxState& s) {
  const int last = std::max(0, static_cast<int>(s.items.Count()) - ListVisibleRows(hwnd, s));
  s.top = std::clamp(s.top, 0, last);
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

// While the rows run past the list: a thin track down its right edge with a thumb for the rows
// in view, so that a long list (250 countries) shows where it stands and that it goes on.
static void PaintScrollCue(HDC dc, const RECT& rows, const ListBoxState& s, int visible) {
  const int count = static_cast<int>(s.items.Count());
  if (visible <= 0 || count <= visible) return;
  const int width = ScaledPixels(3), height = rows.bottom - rows.top;
  RECT track{rows.right - width, rows.top, rows.right, rows.bottom};
  FillRect(dc, &track, GetSysColorBrush(COLOR_BTNFACE));
  const int thumbTop = rows.top + static_cast<int>(static_cast<long long>(s.top) * height / count);
  const int thumbHeight = std::max(ScaledPixels(8), static_cast<int>(static_cast<long long>(visible) * height / count));
  RECT thumb{track.left, std::min(thumbTop, rows.bottom - thumbHeight), track.right, 0};
  thumb.bottom = thumb.top + thumbHeight;
  FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNSHADOW));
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
    row.bottom = std::min(row.bottom, rows.bottom);
    const bool selected = i == s.selection;
    if (selected) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    RECT text = row;
    text.left += margin;
    text.right -= margin;
    DrawRowText(dc, s.font, text, s.items[static_cast<size_t>(i)].text,
                GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  }
  PaintScrollCue(dc, rows, s, ListVisibleRows(hwnd, s));
  EndPaint(hwnd, &paint);
}

}  // namespace qor::controls
