// The folder chooser's tree of the device's folders, filled a level at a time: each item's
// kind says whether it is a folder with content, an empty folder or a file; a folder not yet
// opened holds one placeholder child so that it shows its expansion button.
#pragma once

#include <win/cstring.h>
#include <win/tree_view.h>

#include <map>
#include <string>

// Lower-case extension without the dot -> image index; files are listed only with one.
using ExtensionMap = std::map<std::u16string, int>;

enum FolderTreeKind { kFolderWithContent = 0, kEmptyFolder = 1, kTreeFile = 2 };

// Adds an item at the end of `parent`'s children (the root: TVI_ROOT); a folder with content
// gets its placeholder.
HTREEITEM InsertFolderTreeItem(HWND tree, HTREEITEM parent, LPCWSTR text, int image, FolderTreeKind kind);
// The item's text ("\" for the root).
std::u16string FolderTreeItemText(HWND tree, HTREEITEM item);
// Whether the item's only child is the placeholder.
bool HasPlaceholder(HWND tree, HTREEITEM item);
// Replaces the item's children with the entries of its folder that pass the filter: folders
// first, then files, each group in case-insensitive order.
void FillFolderTreeItem(HWND tree, HTREEITEM item, const ExtensionMap* extensions);
// The item's path: "\" for the root, folders end in '\' ("\Temp\"), files do not.
CString FolderTreeItemPath(HWND tree, HTREEITEM item);
// Opens the tree along `folder` ("" counts as "\") as far as its names are found, selects the
// deepest item found and shows it.
HTREEITEM WalkFolderTree(HWND tree, const CString& folder, const ExtensionMap* extensions);
// Whether the chooser may end with `path`: any path without extensions, else only a file's.
bool IsChoosablePath(const CString& path, const ExtensionMap* extensions);
