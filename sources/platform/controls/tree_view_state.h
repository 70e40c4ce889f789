// The tree view's own record and the pieces its message handlers share: the items, which of
// them show, geometry, and the changes that notify the parent.
#pragma once

#include "control_base.h"
#include "item_views.h"

#include <win/painting.h>
#include <win/tree_view.h>
#include <win/window_rects.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace qor::controls::tree_view {

using ItemId = uintptr_t;  // 0 is no item; numbers are never given out twice

struct Item {
  ItemId parent = 0;
  std::vector<ItemId> children;
  std::u16string text;
  bool textCallback = false;
  int image = 0;
  int selectedImage = 0;
  int childrenHint = 0;  // cChildren: 1 shows a button before children exist
  LPARAM param = 0;
  UINT state = 0;
};

// An item that shows, and how deep it lies (0 for the top level).
struct Row {
  ItemId id;
  int depth;
};

struct State : ControlState {
  std::unordered_map<ItemId, Item> items;
  std::vector<ItemId> roots;
  ItemId nextId = 1;
  ItemId selected = 0;
  int top = 0;  // first row shown
  int indent = 0;  // 0: the scaled default
  int lineHeight = 0;  // of the font; 0 until measured
  HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
  // Pen: the item under the last tap, for double taps.
  ItemId lastTapItem = 0;
  DWORD lastTapTime = 0;
  bool penDown = false;
};

inline HTREEITEM Handle(ItemId id) { return reinterpret_cast<HTREEITEM>(id); }
inline ItemId IdOf(HTREEITEM handle) { return reinterpret_cast<ItemId>(handle); }

State* StateFor(HWND hwnd);
DWORD Style(HWND hwnd);
Item* Find(State& s, ItemId id);
const std::vector<ItemId>& Siblings(const State& s, ItemId parent);
bool HasChildren(const Item& item);

// ---- which items show and where (tree_view_layout.cpp) ---------------------------------------
std::vector<Row> ShownRows(const State& s);
int RowIndex(const std::vector<Row>& rows, ItemId id);  // -1 when the item does not show
int RowHeight(const State& s);
int Indent(const State& s);
int RowsPerPage(HWND hwnd, const State& s);
// Left edge of the item's button column and of its image (or label) on a row.
int ButtonLeft(HWND hwnd, const State& s, int depth);
int ContentLeft(HWND hwnd, const State& s, int depth);
int LabelWidth(const State& s, const std::u16string& text);
std::u16string ItemText(HWND hwnd, State& s, ItemId id);
ItemId HitTest(HWND hwnd, State& s, POINT point, UINT* flags);
RECT ItemRect(HWND hwnd, State& s, ItemId id, bool textOnly);
void ScrollTo(HWND hwnd, State& s, int top);
void ScrollIntoView(HWND hwnd, State& s, ItemId id);
LRESULT OnVScroll(HWND hwnd, State& s, WPARAM wParam);

// ---- changes (tree_view_items.cpp) -----------------------------------------------------------
ItemId Insert(HWND hwnd, State& s, const TVINSERTSTRUCTW* insert);
bool Delete(HWND hwnd, State& s, ItemId id);
void DeleteAll(HWND hwnd, State& s);
// TVE_* codes; `byUser` for taps and keys. False when refused or nothing to do.
bool Expand(HWND hwnd, State& s, ItemId id, UINT code);
// Moves the selection (0: none), with TVN_SELCHANGING/CHANGED carrying `action`.
bool Select(HWND hwnd, State& s, ItemId id, UINT action);
// Opens the item's ancestors and scrolls it into view.
bool EnsureVisible(HWND hwnd, State& s, ItemId id);
ItemId NextItem(HWND hwnd, State& s, ItemId id, UINT relation);
bool GetItem(HWND hwnd, State& s, TVITEMW* item);
bool SetItem(HWND hwnd, State& s, const TVITEMW* item);

// ---- drawing and input (tree_view_paint.cpp, tree_view_input.cpp) ----------------------------
void Paint(HWND hwnd, State& s, HDC dc, const RECT& area);
LRESULT OnKeyDown(HWND hwnd, State& s, WPARAM key, LPARAM lParam);
LRESULT OnPen(HWND hwnd, State& s, UINT message, LPARAM lParam);

}  // namespace qor::controls::tree_view
