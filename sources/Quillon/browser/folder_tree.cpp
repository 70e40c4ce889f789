/*
 * Wraps a tree view whose items stand for the folders below one top folder, reading each folder
 * only when it is expanded. An item that may hold something gets one blank placeholder child so
 * the tree shows an expand button; expanding replaces it with the listing from ListTreeFolder, and
 * collapsing empties the item and puts the placeholder back. PathOf rebuilds an item's device path
 * from the item texts up to the top item, and OpenPath walks down by name, expanding as it goes.
 */
#include "browser/folder_tree.h"

#include "browser/folder_listing.h"

#include <win/shell.h>

#include <algorithm>

namespace {

// The item that only gives a closed folder its expand button.
constexpr LPARAM kPlaceholder = 1;

int SmallIcon(const std::u16string& path) {
  SHFILEINFOW shell{};
  ::SHGetFileInfoW(path.c_str(), 0, &shell, sizeof shell, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  // A system image list index; if the lookup fails the zeroed record gives 0.
  return shell.iIcon;
}

std::u16string LastName(const std::u16string& folder) {
  std::u16string trimmed = folder;
  while (!trimmed.empty() && trimmed.back() == u'\\') trimmed.pop_back();
  // Only slashes: the root, shown as "\".
  if (trimmed.empty()) return u"\\";
  // "\a\b\" gives "b"; a name with no '\' comes back whole, since npos plus one is 0.
  return trimmed.substr(trimmed.rfind(u'\\') + 1);
}

}  // namespace

bool CFolderTreeCtrl::Create(HWND parent, int id, bool withFiles, const std::u16string& rootFolder) {
  m_withFiles = withFiles;
  m_rootFolder = rootFolder;
  while (m_rootFolder.size() > 1 && m_rootFolder.back() == u'\\') m_rootFolder.pop_back();
  if (m_rootFolder.empty()) m_rootFolder = u"\\";
  m_tree = ::CreateWindowExW(0, WC_TREEVIEW, u"",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                 TVS_SHOWSELALWAYS,
                             0, 0, 10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (m_tree == nullptr) return false;
  SHFILEINFOW shell{};
  // The handle returned with SHGFI_SYSICONINDEX is the system's small image list, which every
  // item's icon index refers to.
  const auto icons = reinterpret_cast<HIMAGELIST>(
      ::SHGetFileInfoW(m_rootFolder.c_str(), 0, &shell, sizeof shell, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  if (icons != nullptr) TreeView_SetImageList(m_tree, icons, TVSIL_NORMAL);
  // The top item always gets a placeholder, so it can be opened before its folder is read.
  const HTREEITEM root = Add(TVI_ROOT, LastName(m_rootFolder), shell.iIcon, true);
  TreeView_SelectItem(m_tree, root);
  return true;
}

HTREEITEM CFolderTreeCtrl::Add(HTREEITEM parent, const std::u16string& name, int image, bool hasChildren) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  // lParam stays zero for real items, which tells them from the placeholder's 1.
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = const_cast<LPWSTR>(name.c_str());
  insert.item.iImage = image;
  insert.item.iSelectedImage = image;
  const HTREEITEM item = TreeView_InsertItem(m_tree, &insert);
  if (item != nullptr && hasChildren) {
    AddPlaceholder(item);
  }
  return item;
}

void CFolderTreeCtrl::AddPlaceholder(HTREEITEM item) {
  TVINSERTSTRUCTW placeholder{};
  placeholder.hParent = item;
  placeholder.hInsertAfter = TVI_LAST;
  placeholder.item.mask = TVIF_TEXT | TVIF_PARAM;
  placeholder.item.pszText = const_cast<LPWSTR>(u"");
  placeholder.item.lParam = kPlaceholder;
  TreeView_InsertItem(m_tree, &placeholder);
}

void CFolderTreeCtrl::Empty(HTREEITEM item) {
  // Always deletes the current first child until none is left, so no handle to a deleted item is
  // used to reach the next.
  for (HTREEITEM child = TreeView_GetChild(m_tree, item); child != nullptr; child = TreeView_GetChild(m_tree, item))
    TreeView_DeleteItem(m_tree, child);
}

void CFolderTreeCtrl::Fill(HTREEITEM item) {
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  Empty(item);
  std::u16string folder = PathOf(item);
  // PathOf gives no trailing '\' except for the root, so one is added before names are joined.
  if (folder.back() != u'\\') folder += u'\\';
  for (const TreeEntry& entry : ListTreeFolder(folder, m_withFiles))
    Add(item, entry.name, SmallIcon(folder + entry.name), entry.hasChildren);
  ::SetCursor(previous);
}

void CFolderTreeCtrl::OnExpanding(const NMTREEVIEWW& change) {
  // Only an expand refills; Fill removes the placeholder or older listing first.
  if (change.action == TVE_EXPAND) Fill(change.itemNew.hItem);
}

void CFolderTreeCtrl::OnExpanded(const NMTREEVIEWW& change) {
  if (change.action != TVE_COLLAPSE) return;
  // Closed again: the next opening lists the folder afresh.
  const HTREEITEM item = change.itemNew.hItem;
  // A folder that turned out empty on expansion gets no placeholder back and so loses its expand
  // button.
  const bool hadChildren = TreeView_GetChild(m_tree, item) != nullptr;
  Empty(item);
  if (!hadChildren) return;
  AddPlaceholder(item);
}

std::u16string CFolderTreeCtrl::TextOf(HTREEITEM item) const {
  WCHAR text[MAX_PATH] = {};
  TVITEMW query{};
  query.mask = TVIF_TEXT | TVIF_HANDLE;
  query.hItem = item;
  query.pszText = text;
  query.cchTextMax = MAX_PATH;
  TreeView_GetItem(m_tree, &query);
  return text;
}

std::u16string CFolderTreeCtrl::PathOf(HTREEITEM item) const {
  std::u16string below;
  for (HTREEITEM at = item; at != nullptr; at = TreeView_GetParent(m_tree, at)) {
    // The top item's text is not added; its folder is m_rootFolder itself.
    if (TreeView_GetParent(m_tree, at) == nullptr) break;  // the top item stands for the top folder
    below = u"\\" + TextOf(at) + below;
  }
  if (below.empty()) return m_rootFolder;
  // With top "\Top", item "b" under "a" gives "\Top\a\b"; with top "\" it gives "\a\b".
  return m_rootFolder == u"\\" ? below : m_rootFolder + below;
}

bool CFolderTreeCtrl::HasChildren(HTREEITEM item) const { return TreeView_GetChild(m_tree, item) != nullptr; }

void CFolderTreeCtrl::OpenPath(const std::u16string& path) {
  HTREEITEM at = TreeView_GetRoot(m_tree);
  if (at == nullptr) return;
  // Only a path inside the top folder can be opened.
  std::u16string rest = path;
  if (m_rootFolder != u"\\") {
    // The top folder must be a prefix regardless of case and end at a '\' or the path's end, so
    // "\Top2\x" under top "\Top" opens nothing and the top item is selected.
    if (rest.size() < m_rootFolder.size() || ::lstrcmpiW(rest.substr(0, m_rootFolder.size()).c_str(), m_rootFolder.c_str()) != 0 ||
        (rest.size() > m_rootFolder.size() && rest[m_rootFolder.size()] != u'\\'))
      rest.clear();
    else
      rest = rest.substr(m_rootFolder.size());
  }
  size_t start = 0;
  while (start < rest.size()) {
    const size_t end = std::min(rest.find(u'\\', start), rest.size());
    const std::u16string name = rest.substr(start, end - start);
    start = end + 1;
    // Empty names from a leading or doubled '\' are skipped.
    if (name.empty()) continue;
    // Expanding first puts the folder's current children in place to search.
    TreeView_Expand(m_tree, at, TVE_EXPAND);
    HTREEITEM match = nullptr;
    for (HTREEITEM child = TreeView_GetChild(m_tree, at); child != nullptr && match == nullptr;
         child = TreeView_GetNextSibling(m_tree, child))
      if (::lstrcmpiW(TextOf(child).c_str(), name.c_str()) == 0) match = child;
    // The first name not found ends the walk; the deepest match is selected.
    if (match == nullptr) break;
    at = match;
  }
  TreeView_SelectItem(m_tree, at);
  TreeView_EnsureVisible(m_tree, at);
}
