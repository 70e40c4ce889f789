// The tree half of the control demo program: a folder tree noting what it tells its parent.
#include "demo_notes.h"

#include <cstring>

namespace qor::test::demo {
namespace {

// Inserts the item as the last child of parent. cChildren is set explicitly, so an item given 1
// shows an expand button before it has any children, while the default 0 shows none.
HTREEITEM Add(HWND tree, HTREEITEM parent, const char16_t* text, int children = 0) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_CHILDREN;
  insert.item.pszText = const_cast<LPWSTR>(text);
  insert.item.cChildren = children;
  return TreeView_InsertItem(tree, &insert);
}

// Reads at most 63 characters into a fixed, zeroed buffer, so a longer label is cut short. The
// result then goes through Narrow.
std::string TextOf(HWND tree, HTREEITEM item) {
  WCHAR buffer[64] = {};
  TVITEMW get{};
  get.mask = TVIF_TEXT;
  get.hItem = item;
  get.pszText = buffer;
  get.cchTextMax = 64;
  TreeView_GetItem(tree, &get);
  return Narrow(buffer);
}

}  // namespace

// Each UTF-16 unit below 0x80 is kept as one char, and any other unit becomes '?'. For example,
// u"Café" gives "Caf?", and each half of a surrogate pair gives its own '?'.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

HWND MakeTree(HWND parent, const RECT& client) {
  HWND tree = CreateWindowExW(0, WC_TREEVIEW, u"",
                              WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP,
                              0, 0, client.right, client.bottom, parent, reinterpret_cast<HMENU>(1000), nullptr, nullptr);
  HTREEITEM root = Add(tree, TVI_ROOT, u"\\");
  HTREEITEM programs = Add(tree, root, u"Program Files");
  Add(tree, programs, u"Qor Weather");
  Add(tree, programs, u"Common");
  HTREEITEM windows = Add(tree, root, u"Windows");
  Add(tree, windows, u"Fonts");
  Add(tree, windows, u"Startup");
  // Marked as having one child but given none, so it shows a button that OnTreeNotify fills on
  // expansion.
  Add(tree, root, u"My Documents", 1);
  Add(tree, root, u"Temp");
  // The root is opened and selected before the tree is returned, so its folders show straight
  // away.
  TreeView_Expand(tree, root, TVE_EXPAND);
  TreeView_SelectItem(tree, root);
  return tree;
}

// Every case returns 0, so no expansion is ever refused. Each note is "<event> <label>", with the
// action number added for the three tree-view events.
LRESULT OnTreeNotify(const NMHDR* header, LPARAM lParam) {
  HWND tree = header->hwndFrom;
  switch (header->code) {
    case TVN_ITEMEXPANDINGW: {
      auto* info = reinterpret_cast<const NMTREEVIEWW*>(lParam);
      const std::string text = TextOf(tree, info->itemNew.hItem);
      // Noted before any children are added, so the line order is "expanding" first, then
      // "expanded".
      Note("expanding " + text + " " + std::to_string(info->action));
      // "My Documents" is filled the first time it opens.
      if (info->action == TVE_EXPAND && text == "My Documents" && !TreeView_GetChild(tree, info->itemNew.hItem)) {
        Add(tree, info->itemNew.hItem, u"Notes");
        Add(tree, info->itemNew.hItem, u"Pictures");
      }
      return 0;
    }
    case TVN_ITEMEXPANDEDW: {
      auto* info = reinterpret_cast<const NMTREEVIEWW*>(lParam);
      Note("expanded " + TextOf(tree, info->itemNew.hItem) + " " + std::to_string(info->action));
      return 0;
    }
    case TVN_SELCHANGEDW: {
      auto* info = reinterpret_cast<const NMTREEVIEWW*>(lParam);
      Note("selected " + TextOf(tree, info->itemNew.hItem) + " " + std::to_string(info->action));
      return 0;
    }
    case NM_DBLCLK: Note("dblclk " + TextOf(tree, TreeView_GetSelection(tree))); return 0;
    case NM_RETURN: Note("return " + TextOf(tree, TreeView_GetSelection(tree))); return 0;
    default: return 0;
  }
}

void NoteTreeRects(HWND tree) {
  for (HTREEITEM item = TreeView_GetNextItem(tree, nullptr, TVGN_FIRSTVISIBLE); item;
       item = TreeView_GetNextItem(tree, item, TVGN_NEXTVISIBLE)) {
    RECT r{};
    // TVM_GETITEMRECT takes the item handle in the RECT's first bytes on input and overwrites them
    // with the rectangle.
    std::memcpy(&r, &item, sizeof item);
    // TRUE asks for the label's own rectangle, not the full row. Items whose rectangle is refused
    // are skipped.
    if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) continue;
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ClientToScreen(tree, &corners[0]);
    ClientToScreen(tree, &corners[1]);
    Note("rect " + TextOf(tree, item) + " " + std::to_string(corners[0].x) + " " + std::to_string(corners[0].y) + " " +
         std::to_string(corners[1].x) + " " + std::to_string(corners[1].y));
  }
  // Written last, so a reader waiting for it knows every "rect" line is already in the file.
  Note("rects done");
}

}  // namespace qor::test::demo
