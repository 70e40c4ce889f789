// Which of the tree's items show (those whose ancestors are all expanded), where they lie, and
// scrolling by rows.
#include "tree_view_state.h"

#include <algorithm>

namespace qor::controls::tree_view {
namespace {

// Depth-first, in order: an expanded item's children follow it directly. Roots A (expanded, with
// A1 and A2) and B give the rows A/0, A1/1, A2/1, B/0.
void AddShown(const State& s, const std::vector<ItemId>& ids, int depth, std::vector<Row>* rows) {
  for (ItemId id : ids) {
    rows->push_back(Row{id, depth});
    const auto it = s.items.find(id);
    // A collapsed item hides its whole subtree, even descendants that are marked expanded.
    if (it != s.items.end() && (it->second.state & TVIS_EXPANDED)) AddShown(s, it->second.children, depth + 1, rows);
  }
}

}  // namespace

State* StateFor(HWND hwnd) { return StateAs<State>(hwnd); }

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

Item* Find(State& s, ItemId id) {
  const auto it = s.items.find(id);
  return it == s.items.end() ? nullptr : &it->second;
}

// `at` throws for an unknown nonzero parent.
const std::vector<ItemId>& Siblings(const State& s, ItemId parent) {
  if (parent == 0) return s.roots;
  return s.items.at(parent).children;
}

// A nonzero children hint counts as children, so a button can show before any child is inserted.
bool HasChildren(const Item& item) { return !item.children.empty() || item.childrenHint != 0; }

std::vector<Row> ShownRows(const State& s) {
  std::vector<Row> rows;
  AddShown(s, s.roots, 0, &rows);
  return rows;
}

int RowIndex(const std::vector<Row>& rows, ItemId id) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].id == id) return static_cast<int>(i);
  return -1;
}

int RowHeight(const State& s) {
  // The font's line height is measured on first use and cached through const_cast; setting
  // `lineHeight` back to 0 forces a new measurement.
  if (s.lineHeight == 0) const_cast<State&>(s).lineHeight = FontLineHeight(s.font);
  int height = s.lineHeight + ScaledPixels(3);
  if (s.images[TVSIL_NORMAL]) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s.images[TVSIL_NORMAL], &cx, &cy);
    // A taller image raises the row height to fit it.
    height = std::max(height, cy + ScaledPixels(2));
  }
  return std::max(height, 1);
}

int Indent(const State& s) { return s.indent > 0 ? s.indent : ScaledPixels(16); }

int RowsPerPage(HWND hwnd, const State& s) {
  RECT client{};
  GetClientRect(hwnd, &client);
  // Only whole rows count, and the result is never below 1. A client height of 100 with rows of 18
  // gives 5.
  return std::max(1, static_cast<int>(client.bottom) / RowHeight(s));
}

int ButtonLeft(HWND hwnd, const State& s, int depth) {
  const bool rootLines = (Style(hwnd) & TVS_LINESATROOT) != 0;
  // Without TVS_LINESATROOT every level shifts one indent left, which puts the top level's button
  // column left of the client edge. With ScaledPixels(2) = 2 and indent 16, depth 1 starts at 2
  // without root lines and at 18 with them.
  return ScaledPixels(2) + (depth - (rootLines ? 0 : 1)) * Indent(s);
}

int ContentLeft(HWND hwnd, const State& s, int depth) { return ButtonLeft(hwnd, s, depth) + Indent(s); }

int LabelWidth(const State& s, const std::u16string& text) { return FontTextWidth(s.font, text) + ScaledPixels(6); }

std::u16string ItemText(HWND hwnd, State& s, ItemId id) {
  Item* item = Find(s, id);
  if (!item) return {};
  if (!item->textCallback) return item->text;
  WCHAR buffer[260] = {};
  NMTVDISPINFOW info{};
  info.item.mask = TVIF_TEXT;
  info.item.hItem = Handle(id);
  // The parent may fill `buffer` or point pszText at its own text instead.
  info.item.pszText = buffer;
  info.item.cchTextMax = 260;
  info.item.lParam = item->param;
  SendNotify(hwnd, TVN_GETDISPINFOW, &info.hdr);
  if (!info.item.pszText || info.item.pszText == LPSTR_TEXTCALLBACKW) return {};
  int length = 0;
  // Text in the control's own buffer is read to at most 259 characters, and text the parent points
  // to elsewhere to at most 4096.
  const int limit = info.item.pszText == buffer ? 259 : 4096;
  while (length < limit && info.item.pszText[length]) ++length;
  return std::u16string(info.item.pszText, length);
}

ItemId HitTest(HWND hwnd, State& s, POINT point, UINT* flags) {
  *flags = TVHT_NOWHERE;
  const std::vector<Row> rows = ShownRows(s);
  if (point.y < 0) return 0;
  // With `top` 3, rows 20 high and y 45, the tap falls on row 3 + 2 = 5.
  const int index = s.top + point.y / RowHeight(s);
  if (index >= static_cast<int>(rows.size())) return 0;
  const Row& row = rows[index];
  const Item* item = Find(s, row.id);
  const int buttonLeft = ButtonLeft(hwnd, s, row.depth);
  int left = ContentLeft(hwnd, s, row.depth);
  if (point.x < buttonLeft) *flags = TVHT_ONITEMINDENT;
  else if (point.x < left) *flags = (item && HasChildren(*item)) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  else {
    if (s.images[TVSIL_NORMAL]) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(s.images[TVSIL_NORMAL], &cx, &cy);
      // With an image list, the icon plus a small gap comes before the label, and the label is
      // measured from after it.
      if (point.x < left + cx + ScaledPixels(2)) {
        *flags = TVHT_ONITEMICON;
        return row.id;
      }
      left += cx + ScaledPixels(2);
    }
    *flags = point.x < left + LabelWidth(s, ItemText(hwnd, s, row.id)) ? TVHT_ONITEMLABEL : TVHT_ONITEMRIGHT;
  }
  return row.id;
}

RECT ItemRect(HWND hwnd, State& s, ItemId id, bool textOnly) {
  const std::vector<Row> rows = ShownRows(s);
  const int index = RowIndex(rows, id);
  RECT client{};
  GetClientRect(hwnd, &client);
  // Rows above `top` or below the page give rectangles outside the client area.
  const int top = (index - s.top) * RowHeight(s);
  RECT r{0, top, client.right, top + RowHeight(s)};
  if (textOnly) {
    r.left = ContentLeft(hwnd, s, rows[index].depth);
    if (s.images[TVSIL_NORMAL]) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(s.images[TVSIL_NORMAL], &cx, &cy);
      r.left += cx + ScaledPixels(2);
    }
    r.right = r.left + LabelWidth(s, ItemText(hwnd, s, id));
  }
  return r;
}

void ScrollTo(HWND hwnd, State& s, int top) {
  const int count = static_cast<int>(ShownRows(s).size());
  const int page = RowsPerPage(hwnd, s);
  // `top` stays between 0 and count - page: 30 rows with a page of 10 allow 0 to 20, and fewer
  // rows than a page allow only 0.
  top = std::clamp(top, 0, std::max(0, count - page));
  if (top != s.top) {
    s.top = top;
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  // The scroll bar is updated even when `top` is unchanged, so a new row count or page size
  // reaches it.
  ShowRowsOnScrollBar(hwnd, s.top, page, count);
}

void ScrollIntoView(HWND hwnd, State& s, ItemId id) {
  const int index = RowIndex(ShownRows(s), id);
  if (index < 0) return;
  const int page = RowsPerPage(hwnd, s);
  // Scrolls only as far as needed. With `top` 0 and a page of 10, index 14 becomes the bottom row
  // at top 5.
  if (index < s.top) ScrollTo(hwnd, s, index);
  else if (index >= s.top + page) ScrollTo(hwnd, s, index - page + 1);
}

LRESULT OnVScroll(HWND hwnd, State& s, WPARAM wParam) {
  const int count = static_cast<int>(ShownRows(s).size());
  // RowScrollTarget turns the scroll request in wParam into a target row; ScrollTo then clamps it.
  ScrollTo(hwnd, s, RowScrollTarget(hwnd, wParam, s.top, RowsPerPage(hwnd, s), count));
  return 0;
}

}  // namespace qor::controls::tree_view
