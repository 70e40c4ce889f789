/*
 * Builds the chooser's tree from the file system one level at a time and reads it back.
 * InsertFolderTreeItem gives a folder with content a placeholder child so that it shows an
 * expansion button, and FillFolderTreeItem later replaces its children with the folder's sorted
 * entries from FindFirstFileW. Each item keeps its kind in lParam, and a selected image of 0 marks
 * it as a folder. FolderTreeItemPath uses that image and the item's parents to rebuild a path.
 * WalkFolderTree fills and expands the levels along a path, and IsChoosablePath accepts or rejects
 * a path by its trailing backslash.
 */
#include "dialogs/folder_tree.h"

#include <win/files.h>
#include <win/text.h>

#include <algorithm>
#include <cwctype>
#include <vector>

namespace {

// The text of the child an unfilled folder holds. It starts with a control character, which
// Windows file names cannot contain, so HasPlaceholder cannot mistake a real entry for it.
constexpr const char16_t* kPlaceholder = u"\x01placeholder";

// One directory entry gathered before sorting: its name, its kind and the image it will show (0
// for folders).
struct Entry {
  std::u16string name;
  FolderTreeKind kind;
  int image;
};

// Lower-cases each UTF-16 unit on its own with towlower, so extension lookups and the run-folder
// check ignore case, e.g. "PNG" becomes "png".
std::u16string Lower(std::u16string text) {
  for (auto& c : text) c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

// The image of a file that passes the filter, or -1.
int FileImage(const std::u16string& name, const ExtensionMap* extensions) {
  // Without a map no file passes, so only folders are listed.
  if (!extensions) return -1;
  // The extension is what follows the last dot, so "Map.Tile.PNG" looks up "png"; a name with no
  // dot never passes.
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos) return -1;
  auto found = extensions->find(Lower(name.substr(dot + 1)));
  return found == extensions->end() ? -1 : found->second;
}

bool IsFolder(const WIN32_FIND_DATAW& data) { return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// The device's run folder under the root holds what its programs share while they run and is
// emptied at every stop: nothing kept there would last, so it is never offered.
bool IsRunFolder(const std::u16string& folder, const std::u16string& name) {
  // Only a folder named run directly under "\" (in any case) is skipped; a run folder deeper down
  // is still listed.
  return folder == u"\\" && Lower(name) == u"run";
}

// Whether anything in the folder passes the filter (the search stops at the first).
bool HasContent(const std::u16string& folder, const ExtensionMap* extensions) {
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((folder + u"*.*").c_str(), &data);
  // A folder that cannot be searched counts as empty, so it gets no placeholder.
  if (find == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    // Any subfolder counts as content, even an empty one; a file counts only when its extension is
    // in the map.
    found = IsFolder(data) || FileImage(data.cFileName, extensions) >= 0;
  } while (!found && FindNextFileW(find, &data));
  FindClose(find);
  return found;
}

// Reads the text into the caller's buffer; the returned item's pszText points at that buffer, so
// it is only usable while the buffer lives.
TVITEMW ReadItem(HWND tree, HTREEITEM item, WCHAR* text, int size) {
  TVITEMW tv{};
  tv.mask = TVIF_TEXT | TVIF_PARAM | TVIF_SELECTEDIMAGE;
  tv.hItem = item;
  tv.pszText = text;
  tv.cchTextMax = size;
  TreeView_GetItem(tree, &tv);
  return tv;
}

}  // namespace

// The kind goes in lParam and the image serves as both normal and selected image;
// FolderTreeItemPath later reads both back.
HTREEITEM InsertFolderTreeItem(HWND tree, HTREEITEM parent, LPCWSTR text, int image, FolderTreeKind kind) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = const_cast<LPWSTR>(text);
  insert.item.iImage = insert.item.iSelectedImage = image;
  insert.item.lParam = kind;
  HTREEITEM item = TreeView_InsertItem(tree, &insert);
  // The placeholder makes the tree draw an expansion button before the folder is read; an empty
  // folder shows none.
  if (item && kind == kFolderWithContent) InsertFolderTreeItem(tree, item, kPlaceholder, 0, kTreeFile);
  return item;
}

// The tree cuts text to the MAX_PATH buffer.
std::u16string FolderTreeItemText(HWND tree, HTREEITEM item) {
  WCHAR text[MAX_PATH] = {};
  ReadItem(tree, item, text, MAX_PATH);
  return text;
}

// Only the first child is checked: true for an unfilled folder, false once FillFolderTreeItem has
// replaced it.
bool HasPlaceholder(HWND tree, HTREEITEM item) {
  HTREEITEM child = TreeView_GetChild(tree, item);
  return child && FolderTreeItemText(tree, child) == kPlaceholder;
}

// Every child, including the placeholder, is deleted first, so filling an item twice does not
// duplicate its entries.
void FillFolderTreeItem(HWND tree, HTREEITEM item, const ExtensionMap* extensions) {
  while (HTREEITEM child = TreeView_GetChild(tree, item)) TreeView_DeleteItem(tree, child);
  // A folder's path ends in a backslash, so "*.*" or a name can be appended without a separator.
  const std::u16string folder(static_cast<LPCWSTR>(FolderTreeItemPath(tree, item)));
  std::vector<Entry> entries;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((folder + u"*.*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::u16string name = data.cFileName;
      if (IsFolder(data)) {
        // In a do-while, continue jumps to the condition, so FindNextFileW still moves past the
        // skipped folder.
        if (IsRunFolder(folder, name)) continue;
        // Each subfolder is searched once more here to choose its kind, which costs one extra
        // search per subfolder.
        entries.push_back({name, HasContent(folder + name + u"\\", extensions) ? kFolderWithContent : kEmptyFolder, 0});
      } else if (const int image = FileImage(name, extensions); image >= 0) {
        entries.push_back({name, kTreeFile, image});
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  // Folders come before files, and within each group names compare case-insensitively, e.g.
  // "maps", "Tiles", then "a.png". The stable sort keeps the order found for names that differ
  // only in case.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if ((a.kind == kTreeFile) != (b.kind == kTreeFile)) return b.kind == kTreeFile;
    return lstrcmpiW(a.name.c_str(), b.name.c_str()) < 0;
  });
  for (const Entry& entry : entries) InsertFolderTreeItem(tree, item, entry.name.c_str(), entry.image, entry.kind);
}

// Walks up to the root collecting names, then joins them root-first with backslashes. The root
// adds an empty name, so the path starts with "\". For a folder "Temp" under the root the names
// are {"Temp", ""}, which join to "\Temp", and the folder image adds the final "\" to give
// "\Temp\".
CString FolderTreeItemPath(HWND tree, HTREEITEM item) {
  if (!item) return CString();
  std::vector<std::u16string> names;
  int selectedImage = 0;
  bool first = true;
  for (HTREEITEM at = item; at; at = TreeView_GetParent(tree, at)) {
    WCHAR text[MAX_PATH] = {};
    const TVITEMW tv = ReadItem(tree, at, text, MAX_PATH);
    // Only the starting item's selected image decides whether the path gets a trailing backslash.
    if (first) selectedImage = tv.iSelectedImage;
    first = false;
    // The root's "\" counts as an empty name.
    names.push_back(TreeView_GetParent(tree, at) ? std::u16string(text) : std::u16string());
  }
  std::u16string path;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (name != names.rbegin()) path += u'\\';
    path += *name;
  }
  if (selectedImage == 0) path += u'\\';
  return CString(path.c_str());
}

// Splits the path at backslashes from index 1, past the leading one, and skips empty pieces from
// doubled or trailing backslashes. When a name is not found, the walk stops at the deepest match,
// so "\Temp\Nope\" selects Temp.
HTREEITEM WalkFolderTree(HWND tree, const CString& folder, const ExtensionMap* extensions) {
  std::u16string rest(folder.IsEmpty() ? u"\\" : static_cast<LPCWSTR>(folder));
  HTREEITEM current = TreeView_GetRoot(tree);
  size_t start = 1;
  while (current && start < rest.size()) {
    size_t end = rest.find(u'\\', start);
    if (end == std::u16string::npos) end = rest.size();
    const std::u16string name = rest.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    // An unfilled folder holds only the placeholder, so it must be filled before its children can
    // be matched.
    if (HasPlaceholder(tree, current)) FillFolderTreeItem(tree, current, extensions);
    HTREEITEM match = nullptr;
    for (HTREEITEM child = TreeView_GetChild(tree, current); child; child = TreeView_GetNextSibling(tree, child)) {
      if (lstrcmpiW(FolderTreeItemText(tree, child).c_str(), name.c_str()) == 0) {
        match = child;
        break;
      }
    }
    if (!match) break;
    // The match is filled before TVE_EXPAND so that it opens on its real entries rather than the
    // placeholder.
    if (HasPlaceholder(tree, match)) FillFolderTreeItem(tree, match, extensions);
    TreeView_Expand(tree, match, TVE_EXPAND);
    current = match;
  }
  if (current) {
    TreeView_EnsureVisible(tree, current);
    TreeView_SelectItem(tree, current);
  }
  // Null only when the tree has no root.
  return current;
}

// Without a map only folders are listed, so any path may end the chooser. With a map only a file's
// path may, which has no trailing backslash; an empty path never may.
bool IsChoosablePath(const CString& path, const ExtensionMap* extensions) {
  if (!extensions) return true;
  return !path.IsEmpty() && path[path.GetLength() - 1] != u'\\';
}
