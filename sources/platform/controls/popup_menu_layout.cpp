// Where a popup menu's items lie and where the menu goes on the screen.
#include "control_look.h"
#include "popup_menu.h"

#include <algorithm>

namespace qor::controls::popup {
namespace {

struct Spacing {
  int border = ScaledPixels(1);
  int itemHeight = ScaledPixels(20);
  int separatorHeight = ScaledPixels(7);
  int checkColumn = ScaledPixels(20);  // check marks live left of the text
  int arrowColumn = ScaledPixels(16);  // submenu arrows right of it
  int shortcutGap = ScaledPixels(16);  // between the text and its "\t" shortcut part
};

SIZE TextSize(HDC hdc, const std::u16string& text) {
  RECT r{0, 0, 0, 0};
  if (!text.empty()) DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

MenuFont::MenuFont() {
  LOGFONTW lf{};
  // The weather program's menus' font: bold Tahoma, 13 pixels to the em at 96 dpi.
  lf.lfHeight = -ScaledPixels(13);
  lf.lfWeight = FW_BOLD;
  const char16_t face[] = u"Tahoma";
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  font_ = CreateFontIndirectW(&lf);
}

MenuFont::~MenuFont() {
  if (font_) DeleteObject(font_);
}

void LayOut(MenuLevel* level, int maxWidth, int maxHeight) {
  const Spacing s;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFont = SelectObject(dc, level->font);
  int textWidth = 0, shortcutWidth = 0, lineHeight = 0;
  for (const MenuItemView& item : level->items) {
    if (item.IsSeparator()) continue;
    size_t tab = item.text.find(u'\t');
    SIZE label = TextSize(dc, item.text.substr(0, tab));
    textWidth = std::max<int>(textWidth, label.cx);
    lineHeight = std::max<int>(lineHeight, label.cy);
    if (tab != std::u16string::npos) shortcutWidth = std::max<int>(shortcutWidth, TextSize(dc, item.text.substr(tab + 1)).cx);
  }
  SelectObject(dc, oldFont);
  DeleteDC(dc);

  const int itemHeight = std::max(s.itemHeight, lineHeight + ScaledPixels(4));
  int width = 2 * s.border + s.checkColumn + textWidth + s.arrowColumn;
  if (shortcutWidth) width += s.shortcutGap + shortcutWidth;
  width = std::min(width, maxWidth);
  level->itemRects.clear();
  int y = s.border;
  for (const MenuItemView& item : level->items) {
    int h = item.IsSeparator() ? s.separatorHeight : itemHeight;
    level->itemRects.push_back(RECT{s.border, y, width - s.border, y + h});
    y += h;
  }
  level->size = SIZE{width, std::min(y + s.border, maxHeight)};
}

int ItemAt(const MenuLevel& level, POINT p) {
  if (p.x < 0 || p.y < 0 || p.x >= level.size.cx || p.y >= level.size.cy) return -1;
  for (size_t i = 0; i < level.itemRects.size(); ++i) {
    const RECT& r = level.itemRects[i];
    if (p.y >= r.top && p.y < r.bottom && p.x >= r.left && p.x < r.right) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// One axis: the start of a span of `length` placed at `at` by its alignment, flipped to the
// other side of the point when it leaves [low, high), then kept inside.
int PlaceAxis(int length, int at, int alignment /* 0 start, 1 centre, 2 end */, int low, int high) {
  int start = alignment == 0 ? at : alignment == 1 ? at - length / 2 : at - length;
  if (alignment == 0 && start + length > high && at - length >= low) start = at - length;
  if (alignment == 2 && start < low && at + length <= high) start = at;
  start = std::min(start, high - length);
  return std::max(start, low);
}

bool Overlaps(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

POINT PlaceMenu(SIZE size, POINT at, UINT flags, const RECT* exclude, const RECT& screen) {
  int h = (flags & TPM_RIGHTALIGN) ? 2 : (flags & TPM_CENTERALIGN) ? 1 : 0;
  int v = (flags & TPM_BOTTOMALIGN) ? 2 : (flags & TPM_VCENTERALIGN) ? 1 : 0;
  POINT corner{PlaceAxis(size.cx, at.x, h, screen.left, screen.right),
               PlaceAxis(size.cy, at.y, v, screen.top, screen.bottom)};
  if (exclude) {
    RECT placed{corner.x, corner.y, corner.x + size.cx, corner.y + size.cy};
    if (Overlaps(placed, *exclude)) {
      // Beside the rectangle: above or below it for TPM_VERTICAL, else left or right of it,
      // on the side with room.
      if (flags & TPM_VERTICAL) {
        corner.y = exclude->bottom + size.cy <= screen.bottom ? exclude->bottom : exclude->top - size.cy;
        corner.y = std::max(corner.y, static_cast<LONG>(screen.top));
      } else {
        corner.x = exclude->right + size.cx <= screen.right ? exclude->right : exclude->left - size.cx;
        corner.x = std::max(corner.x, static_cast<LONG>(screen.left));
      }
    }
  }
  return corner;
}

RECT EntryArea(const RECT& screenRect) {
  const int border = ScaledPixels(1);
  return RECT{screenRect.left + border, screenRect.top + border, screenRect.right - border, screenRect.bottom - border};
}

SubMenuPlace PlaceSubMenu(SIZE size, const RECT& item, const RECT& parent, const std::vector<RECT>& inSight,
                          const RECT& screen) {
  const int border = ScaledPixels(1);
  // Beside the parent, its first entry level with the item (border on border), kept on the screen
  // upwards: right of the parent, else left of it, wherever it lies on no entry in sight.
  const int y = std::max<int>(std::min<int>(item.top - border, screen.bottom - size.cy), screen.top);
  for (int x : {static_cast<int>(parent.right) - border, static_cast<int>(parent.left) - static_cast<int>(size.cx) + border}) {
    const RECT placed{x, y, x + size.cx, y + size.cy};
    if (placed.left < screen.left || placed.right > screen.right) continue;
    const bool coversEntries = std::any_of(inSight.begin(), inSight.end(), [&](const RECT& level) {
      return Overlaps(placed, EntryArea(level));
    });
    if (!coversEntries) return SubMenuPlace{POINT{x, y}, false};
  }
  // No room beside it (a small screen): the submenu takes its parent's place, from the parent's
  // top-left corner, kept on the screen.
  const int x = std::max<int>(std::min<int>(parent.left, screen.right - size.cx), screen.left);
  const int top = std::max<int>(std::min<int>(parent.top, screen.bottom - size.cy), screen.top);
  return SubMenuPlace{POINT{x, top}, true};
}

}  // namespace qor::controls::popup
