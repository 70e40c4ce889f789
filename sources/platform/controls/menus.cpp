// Menus of this process: ordered items behind never-reused handles.
#include "menu_items.h"

#include <win/kernel.h>
#include <win/menus.h>
#include <win/structure_sizes.h>
#include <win/text.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A set subMenu marks a popup item, whose id stays 0; data is reached only through MIIM_DATA.
struct MenuItem {
  UINT type = MFT_STRING;
  UINT state = 0;
  UINT id = 0;
  HMENU subMenu = nullptr;
  ULONG_PTR data = 0;
  std::u16string text;
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

// The mutex is recursive because locked functions call others that lock again, as InsertMenuItemW
// does with SetMenuItemInfoW. Handles count up from `next` by 4, so a destroyed menu's handle
// stays unknown to Find.
struct Menus {
  std::recursive_mutex lock;
  std::unordered_map<ULONG_PTR, std::shared_ptr<Menu>> byHandle;
  ULONG_PTR next = 0x20000;
};

Menus& All() {
  // The object is allocated and never freed, so it stays usable by code that runs while static
  // objects are destroyed at exit.
  static Menus* menus = new Menus;
  return *menus;
}

// Callers hold the lock; an unknown handle gives null.
std::shared_ptr<Menu> Find(HMENU menu) {
  auto it = All().byHandle.find(reinterpret_cast<ULONG_PTR>(menu));
  return it == All().byHandle.end() ? nullptr : it->second;
}

HMENU Make(bool popup) {
  Menus& m = All();
  std::lock_guard<std::recursive_mutex> guard(m.lock);
  auto menu = std::make_shared<Menu>();
  menu->popup = popup;
  ULONG_PTR handle = m.next;
  m.next += 4;
  m.byHandle.emplace(handle, menu);
  return reinterpret_cast<HMENU>(handle);
}

// The item at a position, or with a command id (searching sub-menus as Windows does).
MenuItem* Locate(HMENU menu, UINT item, bool byPosition, std::shared_ptr<Menu>* owner = nullptr,
                 size_t* index = nullptr) {
  auto m = Find(menu);
  if (!m) return nullptr;
  // By position, only `menu`'s own level counts.
  if (byPosition) {
    if (item >= m->items.size()) return nullptr;
    if (owner) *owner = m;
    if (index) *index = item;
    return &m->items[item];
  }
  // By command the search is depth-first in item order, entering each popup's submenu in place,
  // and the first match wins; popups and separators never match an id. `owner` and `index` then
  // name the menu that holds the item, which may be a submenu, and the returned pointer points
  // into that menu's vector.
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if (!it.subMenu && it.id == item && !(it.type & MFT_SEPARATOR)) {
      if (owner) *owner = m;
      if (index) *index = i;
      return &it;
    }
    if (it.subMenu)
      if (MenuItem* found = Locate(it.subMenu, item, false, owner, index)) return found;
  }
  return nullptr;
}

MenuItem FromFlags(UINT flags, UINT_PTR item, LPCWSTR text) {
  MenuItem it;
  it.type = flags & (MFT_SEPARATOR | MFT_RADIOCHECK);
  it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
  // For a popup, `item` is the submenu's handle; otherwise it is the command id.
  if (flags & MF_POPUP) it.subMenu = reinterpret_cast<HMENU>(item);
  else it.id = static_cast<UINT>(item);
  // Separators keep no text, and a null text leaves it empty.
  if (!(flags & MF_SEPARATOR) && text) it.text = text;
  return it;
}

void DestroyTree(HMENU menu) {
  auto m = Find(menu);
  if (!m) return;
  // The handle is erased before the items are walked, and the local shared_ptr keeps the Menu
  // alive meanwhile. Each submenu's handle is erased as well, so it fails in any later call.
  All().byHandle.erase(reinterpret_cast<ULONG_PTR>(menu));
  for (MenuItem& it : m->items)
    if (it.subMenu) DestroyTree(it.subMenu);
}

}  // namespace

HMENU CreateMenu() { return Make(false); }
HMENU CreatePopupMenu() { return Make(true); }

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard<std::recursive_mutex> guard(All().lock);
  if (!Find(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  DestroyTree(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  std::lock_guard<std::recursive_mutex> guard(All().lock);
  return Find(menu) ? TRUE : FALSE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text) {
  std::lock_guard<std::recursive_mutex> guard(All().lock);
  std::shared_ptr<Menu> owner;
  size_t index = 0;
  // Position -1, or a position past the end when inserting by position, appends to `menu` itself:
  // with 3 items, MF_BYPOSITION and position 5, the new item lands at index 3.
  if (position == static_cast<UINT>(-1) || ((flags & MF_BYPOSITION) && position >= (Find(menu) ? Find(menu)->items.size() : 0))) {
    owner = Find(menu);
    if (!owner) return FALSE;
    index = owner->items.size();
  } else if (!Locate(menu, position, flags & MF_BYPOSITION, &owner, &index)) {
    return FALSE;
  }
  owner->items.insert(owner->items.begin() + static_cast<ptrdiff_t>(index), FromFlags(flags, item, text));
  return TRUE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text) {
  std::lock_guard<std::recursive_mutex> guard(All().lock);
  auto m = Find(menu);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  m->items.push_back(FromFlags(flags, item, text));
  return TRUE;
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
  if (!info) return FALSE;
  std::lock_guard<std::recursive_mutex> guard(All().lock);
  auto m = Find(menu);
  if (!m) return FALSE;
  // A position past the end, or a command that is not found, appends to `menu`.
  size_t index = m->items.size();
  std::shared_ptr<Menu> owner = m;
  if (byPosition) {
    if (item < m->items.size()) index = item;
  } else if (!Locate(menu, item, false, &owner, &index)) {
    index = m->items.size();
    owner = m;
  }
  MenuItem it;
  // An empty item is inserted first, then filled from `info` by SetMenuItemInfoW, whose result is
  // returned.
  owner->items.insert(owner->items.begin() + static_cast<ptrdiff_t>(index), it);
  return SetMenuItemInfoW(menu, static_cast<UINT>(index), TRUE, info);
}

static BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroySubMenu) {
  std::lock_guard<std::recursive_mutex> guard(All().lock);
  std::shared_ptr<Menu> owner;
  size_t index = 0;
  MenuItem* it = Locate(menu, position, flags & MF_BYPOSITION, &owner, &index);
  if (!it) return FALSE;
  // Read before the erase, because the erase invalidates `it`.
  HMENU sub = it->subMenu;
  owner->items.erase(owner->items.begin() + static_cast<ptrdiff_t>(index));
  if (destroySubMenu && sub) DestroyTree(sub);
  return TRUE;
}

// DeleteMenu destroys a popup item's submenu tree, while RemoveMenu only detaches it and leaves
// its handle valid.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, false); }

int GetMenuItemCount(HMENU menu) {
  std::lock_guard<std::recursive_mutex> guard(All().lock);
  auto m = Find(menu);
  // Gives -1 for an unknown handle.
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  std::lock_guard<std::recursive_mutex> guard(All().lock);
  // A negative position is rejected before the cast to UINT.
  MenuItem* it = position < 0 ? nullptr : Locate(menu, static_cast<UINT>(position), true);
  // Popup items and missing items both give -1.
  if (!it || it->subMenu) return static_cast<UINT>(-1);
  return it->id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  std::lock_guard<std::recursive_mutex> guard(All().lock);
  MenuItem* it = position < 0 ? nullptr : Locate(menu, static_cast<UINT>(position), true);
  return it ? it->subMenu : nullptr;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info) {
  if (!info || !qor::sizes::Accepted(info->cbSize, qor::sizes::kMenuItemInfo, sizeof(MENUITEMINFOW))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> guard(All().lock);
  MenuItem* it = Locate(menu, item, byPosition);
  if (!it) return FALSE;
  if (info->fMask & MIIM_STATE) info->fState = it->state;
  if (info->fMask & MIIM_ID) info->wID = it->id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it->subMenu;
  if (info->fMask & MIIM_DATA) info->dwItemData = it->data;
  if (info->fMask & MIIM_TYPE) {
    info->fType = it->type;
    if (!(it->type & MFT_SEPARATOR)) {
      UINT length = static_cast<UINT>(it->text.size());
      // With a buffer, cch comes in as the buffer's size in characters and goes out as the count
      // copied without the terminator: text "Open" with cch 3 copies "Op" and sets cch to 2.
      // Without a buffer, or with cch 0, cch returns the full length so the caller can size a
      // buffer.
      if (info->dwTypeData && info->cch > 0) {
        UINT copied = length < info->cch - 1 ? length : info->cch - 1;
        it->text.copy(info->dwTypeData, copied);
        info->dwTypeData[copied] = 0;
        info->cch = copied;
      } else {
        info->cch = length;
      }
    } else {
      // Separators report no text.
      info->cch = 0;
    }
  }
  return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
  if (!info || !qor::sizes::Accepted(info->cbSize, qor::sizes::kMenuItemInfo, sizeof(MENUITEMINFOW))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> guard(All().lock);
  MenuItem* it = Locate(menu, item, byPosition);
  if (!it) return FALSE;
  // Each part changes only when its mask bit is set; setting MIIM_SUBMENU leaves the id as it was.
  if (info->fMask & MIIM_STATE) it->state = info->fState;
  if (info->fMask & MIIM_ID) it->id = info->wID;
  if (info->fMask & MIIM_SUBMENU) it->subMenu = info->hSubMenu;
  if (info->fMask & MIIM_DATA) it->data = info->dwItemData;
  if (info->fMask & MIIM_TYPE) {
    it->type = info->fType;
    // A separator or a null text leaves the item with no text.
    it->text = (info->fType & MFT_SEPARATOR) || !info->dwTypeData ? std::u16string() : std::u16string(info->dwTypeData);
  }
  return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  std::lock_guard<std::recursive_mutex> guard(All().lock);
  MenuItem* it = Locate(menu, item, check & MF_BYPOSITION);
  if (!it) return static_cast<DWORD>(-1);
  // Returns the previous MF_CHECKED bit, or -1 when the item is not found; only the MF_CHECKED bit
  // of `check` is used, so MF_UNCHECKED clears the check.
  DWORD old = it->state & MF_CHECKED;
  it->state = (it->state & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  std::lock_guard<std::recursive_mutex> guard(All().lock);
  MenuItem* it = Locate(menu, item, enable & MF_BYPOSITION);
  if (!it) return -1;
  // Returns the previous grey and disabled bits; passing neither bit enables the item.
  BOOL old = static_cast<BOOL>(it->state & (MF_GRAYED | MF_DISABLED));
  it->state = (it->state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  std::lock_guard<std::recursive_mutex> guard(All().lock);
  bool byPosition = (flags & MF_BYPOSITION) != 0;
  // By command the range is of ids, found in the menu that holds `check`.
  std::shared_ptr<Menu> owner;
  size_t index = 0;
  if (!Locate(menu, check, byPosition, &owner, &index)) return FALSE;
  // Only the menu that holds `check` changes; popups and separators are skipped, and the range is
  // inclusive. By position with first 0, last 2 and check 1, items 0 and 2 lose their check, item
  // 1 is checked and becomes a radio item, and item 3 is untouched.
  for (size_t i = 0; i < owner->items.size(); ++i) {
    MenuItem& it = owner->items[i];
    if (it.subMenu || (it.type & MFT_SEPARATOR)) continue;
    UINT key = byPosition ? static_cast<UINT>(i) : it.id;
    if (key < first || key > last) continue;
    if (i == index) {
      it.state |= MFS_CHECKED;
      it.type |= MFT_RADIOCHECK;
    } else {
      // Unchecked items keep their radio type.
      it.state &= ~MFS_CHECKED;
    }
  }
  return TRUE;
}

bool qor::controls::ReadMenuItems(HMENU menu, std::vector<MenuItemView>* items) {
  std::lock_guard<std::recursive_mutex> guard(All().lock);
  auto m = Find(menu);
  // On an unknown handle, `items` is left as it was.
  if (!m) return false;
  items->clear();
  for (const MenuItem& it : m->items) {
    MenuItemView view;
    view.type = it.type;
    view.state = it.state;
    view.id = it.id;
    // Only the submenu's handle is copied, so its items need a read of their own; item data is not
    // copied.
    view.subMenu = it.subMenu;
    view.text = it.text;
    items->push_back(std::move(view));
  }
  return true;
}
