// Changing the tree: inserting, deleting, expanding and collapsing items and moving the
// selection, each with the notifications the parent hears.
#include "tree_view_state.h"

#include <win/text.h>

#include <algorithm>

namespace qor::controls::tree_view {
namespace {

// Bounded never reads more than this many characters from caller text.
constexpr int kLongestText = 4096;

// For an unknown id, including 0, this returns an all-zero TVITEMW, so notifications about "no
// item" carry a null hItem.
TVITEMW Describe(State& s, ItemId id) {
  TVITEMW item{};
  if (Item* found = Find(s, id)) {
    item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    item.hItem = Handle(id);
    item.state = found->state;
    item.stateMask = 0xFFFFFFFFu;
    item.lParam = found->param;
  }
  return item;
}

// Returns the parent's reply; for the TVN_*ING codes a nonzero reply is treated as a refusal by
// the callers.
LRESULT NotifyTree(HWND hwnd, UINT code, UINT action, const TVITEMW& oldItem, const TVITEMW& newItem) {
  NMTREEVIEWW info{};
  info.action = action;
  info.itemOld = oldItem;
  info.itemNew = newItem;
  return SendNotify(hwnd, code, &info.hdr);
}

std::u16string Bounded(LPCWSTR text) {
  // Both null and the callback marker store empty text; Apply records the callback case in
  // `textCallback` separately.
  if (!text || text == LPSTR_TEXTCALLBACKW) return {};
  int length = 0;
  while (length < kLongestText && text[length]) ++length;
  return std::u16string(text, length);
}

void Apply(Item& item, const TVITEMW& from) {
  if (from.mask & TVIF_TEXT) {
    item.textCallback = from.pszText == LPSTR_TEXTCALLBACKW;
    item.text = Bounded(from.pszText);
  }
  if (from.mask & TVIF_IMAGE) item.image = from.iImage;
  if (from.mask & TVIF_SELECTEDIMAGE) item.selectedImage = from.iSelectedImage;
  if (from.mask & TVIF_PARAM) item.param = from.lParam;
  if (from.mask & TVIF_CHILDREN) item.childrenHint = from.cChildren;
  if (from.mask & TVIF_STATE) {
    // Callers can change only the bold and expanded bits; TVIS_SELECTED stays under Select's
    // control. For example, stateMask TVIS_BOLD|TVIS_SELECTED with state TVIS_SELECTED gives mask
    // TVIS_BOLD: bold is cleared and selected is untouched.
    const UINT mask = from.stateMask & (TVIS_BOLD | TVIS_EXPANDED | TVIS_EXPANDEDONCE);
    item.state = (item.state & ~mask) | (from.state & mask);
  }
}

std::vector<ItemId>& SiblingsOf(State& s, ItemId parent) {
  // `at` throws for an unknown nonzero parent, so callers check with Find first.
  return parent == 0 ? s.roots : s.items.at(parent).children;
}

// Walks up from `id` and is true when `ancestor` is a parent anywhere on the chain; `id` itself
// does not count, and an `id` that is not found (such as 0) gives false.
bool Within(State& s, ItemId id, ItemId ancestor) {
  for (Item* item = Find(s, id); item; item = Find(s, item->parent))
    if (item->parent == ancestor) return true;
  return false;
}

void Forget(HWND hwnd, State& s, ItemId id) {
  Item* item = Find(s, id);
  if (!item) return;
  // The children are copied because the parent's TVN_DELETEITEM handler may change the tree while
  // the walk is under way.
  const std::vector<ItemId> children = item->children;
  for (ItemId child : children) Forget(hwnd, s, child);
  // Descendants are reported before their parent, and each item is still in the map when reported,
  // so Describe can give its state and param.
  NotifyTree(hwnd, TVN_DELETEITEMW, 0, Describe(s, id), TVITEMW{});
  if (s.selected == id) s.selected = 0;
  // The entry leaves the map, but its id stays in its parent's child list; Delete removes that
  // separately.
  s.items.erase(id);
}

}  // namespace

ItemId Insert(HWND hwnd, State& s, const TVINSERTSTRUCTW* insert) {
  if (!insert) return 0;
  ItemId parent = IdOf(insert->hParent);
  // TVI_ROOT is not a real item handle, so it is mapped to parent 0 (top level).
  if (insert->hParent == TVI_ROOT) parent = 0;
  if (parent != 0 && !Find(s, parent)) return 0;
  Item item;
  item.parent = parent;
  Apply(item, insert->item);
  // Ids only grow, so a handle to a deleted item never matches a later item.
  const ItemId id = s.nextId++;
  std::vector<ItemId>& siblings = SiblingsOf(s, parent);
  auto where = siblings.end();
  if (insert->hInsertAfter == TVI_FIRST) {
    where = siblings.begin();
  } else if (insert->hInsertAfter == TVI_SORT) {
    where = std::find_if(siblings.begin(), siblings.end(), [&](ItemId other) {
      // With TVI_SORT the item goes before the first sibling whose text is greater, ignoring case,
      // so equal texts go after existing ones. Inserting "banana" among "apple" and "Cherry" puts
      // it between them.
      return lstrcmpiW(s.items.at(other).text.c_str(), item.text.c_str()) > 0;
    });
  } else if (insert->hInsertAfter != TVI_LAST) {
    auto after = std::find(siblings.begin(), siblings.end(), IdOf(insert->hInsertAfter));
    // A handle that is not among the siblings leaves `where` at the end, the same as TVI_LAST.
    if (after != siblings.end()) where = after + 1;
  }
  siblings.insert(where, id);
  s.items.emplace(id, std::move(item));
  // Scrolling to the current top re-clamps it and gives the scroll bar the new row count.
  ScrollTo(hwnd, s, s.top);
  InvalidateRect(hwnd, nullptr, TRUE);
  return id;
}

bool Delete(HWND hwnd, State& s, ItemId id) {
  // Deleting 0 or TVI_ROOT clears the whole tree.
  if (id == IdOf(TVI_ROOT) || id == 0) {
    DeleteAll(hwnd, s);
    return true;
  }
  Item* item = Find(s, id);
  if (!item) return false;
  const ItemId parent = item->parent;
  // The selection moves off a deleted item: to its next sibling, its previous one, or its parent.
  if (s.selected == id || Within(s, s.selected, id)) {
    // With siblings A, B, C, deleting B selects C and deleting C selects B. An only child selects
    // its parent, and an only root selects 0 (no selection).
    const std::vector<ItemId>& siblings = SiblingsOf(s, parent);
    const auto at = std::find(siblings.begin(), siblings.end(), id);
    ItemId next = parent;
    if (at + 1 != siblings.end()) next = *(at + 1);
    else if (at != siblings.begin()) next = *(at - 1);
    // If the parent refuses the change, Forget still clears `s.selected` when it names the deleted
    // item. A selected descendant is not cleared there, since Forget only clears an exact match.
    Select(hwnd, s, next, TVC_UNKNOWN);
    if (!Find(s, id)) return true;  // the parent deleted it meanwhile
  }
  Forget(hwnd, s, id);
  // The parent may have been removed by a deletion handler during Forget; its child list is gone
  // with it then.
  if (parent == 0 || Find(s, parent)) {
    std::vector<ItemId>& siblings = SiblingsOf(s, parent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
  }
  ScrollTo(hwnd, s, s.top);
  InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

void DeleteAll(HWND hwnd, State& s) {
  // The roots are copied because deletion handlers may change `s.roots` during the loop. The
  // clears afterwards drop anything those handlers added.
  const std::vector<ItemId> roots = s.roots;
  for (ItemId id : roots) Forget(hwnd, s, id);
  s.roots.clear();
  s.items.clear();
  s.selected = 0;
  s.top = 0;
  // Tells the scroll bar there are no rows.
  ShowRowsOnScrollBar(hwnd, 0, 0, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
}

bool Expand(HWND hwnd, State& s, ItemId id, UINT code) {
  Item* item = Find(s, id);
  if (!item) return false;
  const bool reset = (code & TVE_COLLAPSERESET) != 0;
  UINT action = code & TVE_TOGGLE;
  // TVE_TOGGLE spans both the expand and collapse bits, so masking with it drops flags such as
  // TVE_COLLAPSERESET; a toggle then resolves from the current state.
  if (action == TVE_TOGGLE) action = (item->state & TVIS_EXPANDED) ? TVE_COLLAPSE : TVE_EXPAND;
  if (action == TVE_EXPAND) {
    // An open item, or one with neither children nor a children hint, has nothing to expand.
    if ((item->state & TVIS_EXPANDED) || !HasChildren(*item)) return false;
  } else if (action == TVE_COLLAPSE) {
    // Collapsing a closed item goes on only to carry out a reset.
    if (!(item->state & TVIS_EXPANDED) && !reset) return false;
  } else {
    return false;
  }
  if (NotifyTree(hwnd, TVN_ITEMEXPANDINGW, action, TVITEMW{}, Describe(s, id))) return false;
  // The item is looked up again because the TVN_ITEMEXPANDING handler may have deleted it.
  item = Find(s, id);
  if (!item) return false;
  if (action == TVE_EXPAND) {
    // TVIS_EXPANDEDONCE stays set after later collapses, until a reset clears it.
    item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    item->state &= ~TVIS_EXPANDED;
    // A selection inside the closed branch moves up to the branch.
    if (Within(s, s.selected, id)) Select(hwnd, s, id, TVC_UNKNOWN);
    // A reset forgets every child and clears TVIS_EXPANDEDONCE, so the next expand starts from an
    // empty branch. The item is re-found after each step that notifies the parent.
    if (reset && (item = Find(s, id))) {
      const std::vector<ItemId> children = item->children;
      for (ItemId child : children) Forget(hwnd, s, child);
      if ((item = Find(s, id))) {
        item->children.clear();
        item->state &= ~TVIS_EXPANDEDONCE;
      }
    }
  }
  ScrollTo(hwnd, s, s.top);
  InvalidateRect(hwnd, nullptr, TRUE);
  // The reply to TVN_ITEMEXPANDED is ignored; the change has already happened.
  NotifyTree(hwnd, TVN_ITEMEXPANDEDW, action, TVITEMW{}, Describe(s, id));
  return true;
}

bool Select(HWND hwnd, State& s, ItemId id, UINT action) {
  // Id 0 is allowed and clears the selection.
  if (id != 0 && !Find(s, id)) return false;
  if (id == s.selected) {
    // Reselecting the current item only scrolls it into view; no notifications are sent.
    if (id) ScrollIntoView(hwnd, s, id);
    return true;
  }
  const ItemId old = s.selected;
  if (NotifyTree(hwnd, TVN_SELCHANGINGW, action, Describe(s, old), Describe(s, id))) return false;
  // The TVN_SELCHANGING handler may have deleted the target.
  if (id != 0 && !Find(s, id)) return false;
  if (Item* previous = Find(s, s.selected)) previous->state &= ~TVIS_SELECTED;
  s.selected = id;
  if (Item* now = Find(s, id)) {
    now->state |= TVIS_SELECTED;
    // Opens the branches above it, so the selection always shows.
    for (ItemId up = now->parent; up != 0; up = Find(s, up) ? Find(s, up)->parent : 0)
      if (!(Find(s, up)->state & TVIS_EXPANDED)) Expand(hwnd, s, up, TVE_EXPAND);
    ScrollIntoView(hwnd, s, id);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  // `old` was taken before any change, so TVN_SELCHANGED carries both the previous and the new
  // item.
  NotifyTree(hwnd, TVN_SELCHANGEDW, action, Describe(s, old), Describe(s, id));
  return true;
}

bool EnsureVisible(HWND hwnd, State& s, ItemId id) {
  Item* item = Find(s, id);
  if (!item) return false;
  std::vector<ItemId> above;
  // Collects ancestors nearest-first; the reverse walk below opens them from the top level down.
  for (ItemId up = item->parent; up != 0 && Find(s, up); up = Find(s, up)->parent) above.push_back(up);
  for (auto it = above.rbegin(); it != above.rend(); ++it)
    if (Item* a = Find(s, *it); a && !(a->state & TVIS_EXPANDED)) Expand(hwnd, s, *it, TVE_EXPAND);
  ScrollIntoView(hwnd, s, id);
  return true;
}

ItemId NextItem(HWND hwnd, State& s, ItemId id, UINT relation) {
  // TVI_ROOT becomes 0, so TVGN_CHILD of the root gives the first top-level item.
  if (id == IdOf(TVI_ROOT)) id = 0;
  switch (relation) {
    case TVGN_ROOT: return s.roots.empty() ? 0 : s.roots.front();
    case TVGN_CARET: return s.selected;
    case TVGN_CHILD: {
      if (id == 0) return s.roots.empty() ? 0 : s.roots.front();
      Item* item = Find(s, id);
      return item && !item->children.empty() ? item->children.front() : 0;
    }
    case TVGN_PARENT: {
      Item* item = Find(s, id);
      return item ? item->parent : 0;
    }
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      Item* item = Find(s, id);
      if (!item) return 0;
      const std::vector<ItemId>& siblings = Siblings(s, item->parent);
      const auto at = std::find(siblings.begin(), siblings.end(), id);
      if (relation == TVGN_NEXT) return at + 1 < siblings.end() ? *(at + 1) : 0;
      return at != siblings.begin() ? *(at - 1) : 0;
    }
    case TVGN_FIRSTVISIBLE: {
      const std::vector<Row> rows = ShownRows(s);
      // `s.top` indexes the shown rows; 0 when it lies past them.
      return s.top < static_cast<int>(rows.size()) ? rows[s.top].id : 0;
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      const std::vector<Row> rows = ShownRows(s);
      const int index = RowIndex(rows, id);
      if (index < 0) return 0;
      const int other = index + (relation == TVGN_NEXTVISIBLE ? 1 : -1);
      return other >= 0 && other < static_cast<int>(rows.size()) ? rows[other].id : 0;
    }
    default: (void)hwnd; return 0;
  }
}

bool GetItem(HWND hwnd, State& s, TVITEMW* out) {
  if (!out) return false;
  const ItemId id = IdOf(out->hItem);
  Item* item = Find(s, id);
  if (!item) return false;
  // lstrcpynW writes at most cchTextMax - 1 characters plus a terminator, so long text is cut to
  // fit.
  if ((out->mask & TVIF_TEXT) && out->pszText && out->cchTextMax > 0) {
    const std::u16string text = ItemText(hwnd, s, id);
    lstrcpynW(out->pszText, text.c_str(), out->cchTextMax);
  }
  if (out->mask & TVIF_IMAGE) out->iImage = item->image;
  if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = item->selectedImage;
  if (out->mask & TVIF_PARAM) out->lParam = item->param;
  // Only the state bits the caller asked for in stateMask are returned.
  if (out->mask & TVIF_STATE) out->state = item->state & out->stateMask;
  // Reports 1 when real children exist; otherwise 1 or 0 from the children hint.
  if (out->mask & TVIF_CHILDREN) out->cChildren = item->children.empty() ? (item->childrenHint ? 1 : 0) : 1;
  return true;
}

bool SetItem(HWND hwnd, State& s, const TVITEMW* from) {
  if (!from) return false;
  Item* item = Find(s, IdOf(from->hItem));
  if (!item) return false;
  // SetItem does not re-sort the item among its siblings, even when its text changes.
  Apply(*item, *from);
  InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

}  // namespace qor::controls::tree_view
