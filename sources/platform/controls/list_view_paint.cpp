// Drawing the list view: the column header, the rows on the screen (only those are asked for
// their text), the selection and the focused row.
#include "control_look.h"
#include "list_view_state.h"

#include <algorithm>

namespace qor::controls::list_view {
namespace {

COLORREF Theme(COLORREF chosen, int index) { return chosen != kThemeColour ? chosen : GetSysColor(index); }

UINT Alignment(int format) {
  switch (format & 3) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
  }
}

constexpr UINT kCellText = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;

void PaintHeader(HWND hwnd, const State& s, HDC dc, const RECT& client) {
  const int height = HeaderHeight(hwnd);
  const RECT band{0, 0, client.right, height};
  FillColor(dc, band, GetSysColor(COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const int padding = ScaledPixels(4);
  // The separators are one-pixel rules: a fill in the shadow colour.
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const int inset = ScaledPixels(2);
  int left = 0;
  for (const Column& c : s.columns) {
    RECT text{left + padding, 0, left + c.width - padding, height};
    DrawTextW(dc, c.text.c_str(), static_cast<int>(c.text.size()), &text, kCellText | Alignment(c.format));
    left += c.width;
    FillColor(dc, RECT{left - 1, inset, left, height - inset}, shadow);
  }
  FillColor(dc, RECT{0, height - 1, client.right, height}, shadow);
}

// What every row of one paint shares, worked out once: the settings and the window's style and
// sizes are looked up under locks, and a full list has many rows.
struct RowLook {
  int right = 0;  // of the client area
  int header = 0;
  int height = 0;
  int padding = 0;
  int iconLeft = 0;
  COLORREF background = 0, text = 0, selectionBack = 0, selectionText = 0;
  bool focused = false, showSelection = false;
  COLORREF textNow = CLR_INVALID;  // the DC's text colour, set only when it changes
  NotifyTarget parent;
  std::u16string label;  // a cell's text, its room kept from cell to cell
};

void PaintRow(HWND hwnd, const State& s, HDC dc, int row, RowLook& look) {
  const int top = look.header + (row - s.top) * look.height;
  const RECT strip{0, top, look.right, top + look.height};
  FillColor(dc, strip, look.background);
  const UINT state = s.rowStates[row];
  const bool selected = (state & LVIS_SELECTED) && look.showSelection;
  const bool fullRow = (s.extendedStyle & LVS_EX_FULLROWSELECT) != 0;
  const int padding = look.padding;

  int iconWidth = 0, iconHeight = 0;
  HIMAGELIST small = s.images[LVSIL_SMALL];
  if (small) ImageList_GetIconSize(small, &iconWidth, &iconHeight);
  const int iconLeft = look.iconLeft;
  const int labelLeft = small ? iconLeft + iconWidth + padding / 2 : 0;

  RECT selection{};
  if (selected) {
    const int allColumns = ColumnLeft(s, static_cast<int>(s.columns.size()));
    selection = fullRow ? RECT{labelLeft, strip.top, allColumns, strip.bottom}
                        : RECT{labelLeft, strip.top, s.columns.empty() ? 0 : s.columns[0].width, strip.bottom};
    FillColor(dc, selection, look.selectionBack);
  }
  if (small) {
    const int image = RowImage(hwnd, s, row);
    if (image >= 0) ImageList_Draw(small, image, dc, iconLeft, strip.top + (strip.bottom - strip.top - iconHeight) / 2, ILD_TRANSPARENT);
  }
  int left = 0;
  for (int c = 0; c < static_cast<int>(s.columns.size()); ++c) {
    const Column& column = s.columns[c];
    const int cellLeft = c == 0 ? labelLeft : left;
    const bool inSelection = selected && (fullRow || c == 0);
    const COLORREF textColour = inSelection ? look.selectionText : look.text;
    if (textColour != look.textNow) SetTextColor(dc, look.textNow = textColour);
    RECT text{cellLeft + padding, strip.top, left + column.width - padding, strip.bottom};
    left += column.width;
    if (text.right <= text.left) continue;
    std::u16string& label = look.label;
    RowText(hwnd, s, row, c, &look.parent, &label);
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text, kCellText | Alignment(column.format));
  }
  if ((state & LVIS_FOCUSED) && look.focused && !selected) {
    RECT box{labelLeft, strip.top, std::max(labelLeft + 1, left), strip.bottom};
    DrawFocusRect(dc, &box);
  }
}

}  // namespace

void Paint(HWND hwnd, State& s, HDC dc, const RECT& area) {
  RECT client{};
  GetClientRect(hwnd, &client);
  HGDIOBJ oldFont = s.font ? SelectObject(dc, s.font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  const int header = HeaderHeight(hwnd);
  if (header > 0 && area.top < header) PaintHeader(hwnd, s, dc, client);

  RowLook look;
  look.focused = GetFocus() == hwnd;
  look.showSelection = look.focused || (Style(hwnd) & LVS_SHOWSELALWAYS);
  look.right = client.right;
  look.parent = NotifyTarget::Of(hwnd);
  look.header = header;
  look.height = RowHeight(hwnd, s);
  look.padding = ScaledPixels(4);
  look.iconLeft = ScaledPixels(2);
  look.background = Theme(s.background, COLOR_WINDOW);
  look.text = Theme(s.textColour, COLOR_WINDOWTEXT);
  look.selectionBack = look.focused ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
  look.selectionText = look.focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
  const int height = look.height;
  const int firstShown = s.top + std::max(0, (static_cast<int>(area.top) - header) / height);
  const int lastShown = std::min(RowCount(s) - 1, s.top + (static_cast<int>(area.bottom) - header - 1) / height);
  for (int row = firstShown; row <= lastShown; ++row) PaintRow(hwnd, s, dc, row, look);

  // Below the last row.
  const int rowsEnd = header + (std::max(lastShown, s.top - 1) - s.top + 1) * height;
  if (rowsEnd < area.bottom) FillColor(dc, RECT{area.left, std::max(rowsEnd, header), area.right, area.bottom}, look.background);
  // A bordered list (WS_BORDER) is framed by a line round its client area, over the rows' edges
  // and the header, so that it stands apart from the page even while it holds no rows.
  if (Style(hwnd) & WS_BORDER) DrawOutline(dc, client, 1, GetSysColor(COLOR_WINDOWFRAME));
  if (oldFont) SelectObject(dc, oldFont);
}

}  // namespace qor::controls::list_view
