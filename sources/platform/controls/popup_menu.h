// The pieces of a tracked popup menu: one window per open level, laid out from a copy of the
// level's items, placed on the screen by the caller's alignment flags and kept on it, and
// painted in the device's flat look.
#pragma once

#include "menu_items.h"

#include <win/gdi.h>
#include <win/window.h>

#include <vector>

namespace qor::controls::popup {

// The font menus draw with, made for the device's dpi when a menu opens.
class MenuFont {
 public:
  MenuFont();
  ~MenuFont();
  MenuFont(const MenuFont&) = delete;
  MenuFont& operator=(const MenuFont&) = delete;
  HFONT Handle() const { return font_; }

 private:
  HFONT font_ = nullptr;
};

// One open level: its window, its items as they were when it opened, where each item lies in
// the window (client coordinates) and the highlighted item (-1: none).
struct MenuLevel {
  HMENU menu = nullptr;
  HWND window = nullptr;
  HFONT font = nullptr;
  std::vector<MenuItemView> items;
  std::vector<RECT> itemRects;
  SIZE size{0, 0};
  RECT screenRect{0, 0, 0, 0};
  int selected = -1;
  int openedFrom = -1;  // the item of the level below that opened this one
  bool hidden = false;  // taken over by a deeper level that opened in its place
  std::vector<size_t> hides;  // the levels this one hid when it opened: shown again when it closes
};

// Fills `itemRects` and `size` from the items and the font; the menu is at most `maxWidth` x
// `maxHeight` (items beyond the height are cut off).
void LayOut(MenuLevel* level, int maxWidth, int maxHeight);
// The item under a point in the level's window, or -1.
int ItemAt(const MenuLevel& level, POINT client);

// The top-left corner of a menu of `size` shown at `at` with TPM_* alignment `flags`, moved to
// the other side of the point (or of `exclude`) when it would leave `screen`, then kept inside.
POINT PlaceMenu(SIZE size, POINT at, UINT flags, const RECT* exclude, const RECT& screen);
// The part of a level's window (screen rectangle) that holds its entries: inside its border.
RECT EntryArea(const RECT& screenRect);

// Where a submenu goes, and whether it takes its parent's place.
struct SubMenuPlace {
  POINT corner;
  bool replacesParent;
};
// A submenu opens beside the item that opened it (`item`, screen coordinates, in a menu whose
// screen rectangle is `parent`), to the right or else to the left, where it lies on no entry of
// the levels in sight (`inSight`, their screen rectangles, the parent's among them). Where
// neither side has that room, covering entries would leave them unreadable and out of the pen's
// reach, so the submenu takes its parent's place instead: the tracker hides the parent (and any
// level the submenu lies on) until the submenu closes.
SubMenuPlace PlaceSubMenu(SIZE size, const RECT& item, const RECT& parent, const std::vector<RECT>& inSight,
                          const RECT& screen);

void PaintLevel(HDC hdc, const MenuLevel& level);

// A hidden, topmost window for the level that a tap does not activate, at `rect`.
HWND CreateLevelWindow(MenuLevel* level, HWND owner, const RECT& rect);

// Tracks `menu` shown at `at` (TPM_* `flags`) for `owner` on the calling thread: the chosen
// command, or 0. `shown` tells whether the menu opened at all (it does not while the thread
// already tracks one, or for a menu without items). `selectFirst` highlights the first item
// the user can choose, as when a key opened the menu.
UINT Track(HMENU menu, UINT flags, POINT at, HWND owner, const RECT* exclude, bool selectFirst, bool* shown);

// What the level windows tell the tracking loop of the thread (WM_CANCELMODE sent to them).
void CancelTracking();

}  // namespace qor::controls::popup
