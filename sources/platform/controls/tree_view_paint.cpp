// Drawing the tree: the lines that join items to their parents, the expand buttons, images and
// labels, and the selected label.
#include "tree_view_state.h"

#include <algorithm>

namespace qor::controls::tree_view {
namespace {

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// An id that is not found counts as last, so no line continues below it.
bool IsLast(const State& s, ItemId id) {
  const auto it = s.items.find(id);
  if (it == s.items.end()) return true;
  const std::vector<ItemId>& siblings = Siblings(s, it->second.parent);
  return !siblings.empty() && siblings.back() == id;
}

// The vertical lines of the item's ancestors that have further siblings below, and the item's
// own joint.
void PaintLines(HWND hwnd, const State& s, HDC dc, const Row& row, const RECT& strip) {
  const int indent = Indent(s);
  const int middle = (strip.top + strip.bottom) / 2;
  const bool rootLines = (Style(hwnd) & TVS_LINESATROOT) != 0;
  const Item& item = s.items.at(row.id);
  if (row.depth > 0 || rootLines) {
    const int x = ButtonLeft(hwnd, s, row.depth) + indent / 2;
    // The first top-level item starts its line at mid-row, since nothing lies above it.
    const bool first = row.depth == 0 && s.roots.front() == row.id;
    // A last sibling stops its line just past mid-row, forming an L; the others run to the bottom
    // of the strip.
    Line(dc, x, first ? middle : strip.top, x, IsLast(s, row.id) ? middle + 1 : strip.bottom);
    Line(dc, x, middle, x + indent / 2 + 1, middle);
  }
  ItemId up = item.parent;
  // For each ancestor level, a continuation line is drawn where that ancestor has later siblings;
  // the walk stops at the first level that has a line column.
  for (int depth = row.depth - 1; depth >= (rootLines ? 0 : 1) && up != 0; --depth) {
    if (!IsLast(s, up)) {
      const int x = ButtonLeft(hwnd, s, depth) + indent / 2;
      Line(dc, x, strip.top, x, strip.bottom);
    }
    up = s.items.at(up).parent;
  }
}

void PaintButton(HWND hwnd, const State& s, HDC dc, const Row& row, const RECT& strip, bool expanded) {
  // OR-ing 1 makes the size odd so the box has a centre pixel: 9 stays 9 and 18 becomes 19.
  const int size = ScaledPixels(9) | 1;
  const int cx = ButtonLeft(hwnd, s, row.depth) + Indent(s) / 2;
  const int cy = (strip.top + strip.bottom) / 2;
  const RECT box{cx - size / 2, cy - size / 2, cx + size / 2 + 1, cy + size / 2 + 1};
  FillColor(dc, box, GetSysColor(COLOR_WINDOW));
  HPEN frame = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
  HGDIOBJ old = SelectObject(dc, frame);
  // The null brush makes Rectangle draw only the frame over the fill made above.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
  // The old pen goes back before the new one is deleted, since a pen still selected into the DC
  // should not be deleted.
  SelectObject(dc, old);
  DeleteObject(frame);
  HPEN mark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
  old = SelectObject(dc, mark);
  const int arm = size / 2 - ScaledPixels(2);
  Line(dc, cx - arm, cy, cx + arm + 1, cy);
  // Without the vertical arm the mark is a minus (expanded); with it, a plus (collapsed).
  if (!expanded) Line(dc, cx, cy - arm, cx, cy + arm + 1);
  SelectObject(dc, old);
  DeleteObject(mark);
}

}  // namespace

void Paint(HWND hwnd, State& s, HDC dc, const RECT& area) {
  RECT client{};
  GetClientRect(hwnd, &client);
  FillColor(dc, area, GetSysColor(COLOR_WINDOW));
  HGDIOBJ oldFont = s.font ? SelectObject(dc, s.font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  const DWORD style = Style(hwnd);
  const bool focused = GetFocus() == hwnd;
  const bool rootLines = (style & TVS_LINESATROOT) != 0;
  const int height = RowHeight(s);
  HPEN linePen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
  HGDIOBJ oldPen = SelectObject(dc, linePen);

  const std::vector<Row> rows = ShownRows(s);
  const int first = s.top + std::max(0, static_cast<int>(area.top) / height);
  // Only rows that meet the update area are drawn. With rows 20 high, an area from 30 to 70 and
  // `top` 2, rows 3 to 5 are drawn.
  const int last = std::min(static_cast<int>(rows.size()) - 1, s.top + (static_cast<int>(area.bottom) - 1) / height);
  for (int index = first; index <= last; ++index) {
    const Row& row = rows[index];
    Item& item = s.items.at(row.id);
    const RECT strip{0, (index - s.top) * height, client.right, (index - s.top + 1) * height};
    if (style & TVS_HASLINES) {
      SelectObject(dc, linePen);
      PaintLines(hwnd, s, dc, row, strip);
    }
    // No button at the top level without TVS_LINESATROOT, since ButtonLeft puts that column off
    // the left edge.
    if ((style & TVS_HASBUTTONS) && HasChildren(item) && (row.depth > 0 || rootLines))
      PaintButton(hwnd, s, dc, row, strip, (item.state & TVIS_EXPANDED) != 0);

    int left = ContentLeft(hwnd, s, row.depth);
    if (HIMAGELIST images = s.images[TVSIL_NORMAL]) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(images, &cx, &cy);
      // The selected row uses its selected image; a negative index draws nothing but keeps the
      // space.
      const int image = row.id == s.selected ? item.selectedImage : item.image;
      if (image >= 0) ImageList_Draw(images, image, dc, left, strip.top + (height - cy) / 2, ILD_TRANSPARENT);
      left += cx + ScaledPixels(2);
    }
    const std::u16string text = ItemText(hwnd, s, row.id);
    RECT label{left, strip.top + ScaledPixels(1), left + LabelWidth(s, text), strip.bottom - ScaledPixels(1)};
    // The selection shows when the control has focus, or without focus under TVS_SHOWSELALWAYS,
    // filled in button-face colour.
    const bool selected = row.id == s.selected && (focused || (style & TVS_SHOWSELALWAYS));
    if (selected) FillColor(dc, label, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(selected && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT textRect{label.left + ScaledPixels(3), label.top, label.right, label.bottom};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  SelectObject(dc, oldPen);
  DeleteObject(linePen);
  // With no font set, nothing was swapped in, so nothing is restored.
  if (oldFont) SelectObject(dc, oldFont);
}

}  // namespace qor::controls::tree_view
