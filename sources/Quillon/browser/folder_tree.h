// The browser's tree of device folders: filled a folder at a time as the user opens it and
// emptied again when it is closed, so that the whole file system costs nothing until walked.
#pragma once

#include <windows.h>

#include <win/tree_view.h>

#include <string>

class CFolderTreeCtrl {
 public:
  // Makes the tree view inside `parent` with the platform's small icons; files are listed too
  // when `withFiles`. `rootFolder` is the folder of the top item ("\" when empty).
  bool Create(HWND parent, int id, bool withFiles, const std::u16string& rootFolder);
  HWND Window() const { return m_tree; }

  // TVN_ITEMEXPANDING / TVN_ITEMEXPANDED: list a folder as it opens, empty it as it closes.
  void OnExpanding(const NMTREEVIEWW& change);
  void OnExpanded(const NMTREEVIEWW& change);

  // Opens `path` (below the top folder) one folder at a time, matching names regardless of
  // case, and selects the deepest item reached.
  void OpenPath(const std::u16string& path);
  // The device path of an item: the top folder and the names below it.
  std::u16string PathOf(HTREEITEM item) const;
  bool HasChildren(HTREEITEM item) const;

 private:
  void Fill(HTREEITEM item);
  void Empty(HTREEITEM item);
  void AddPlaceholder(HTREEITEM item);
  HTREEITEM Add(HTREEITEM parent, const std::u16string& name, int image, bool hasChildren);
  std::u16string TextOf(HTREEITEM item) const;

  HWND m_tree = nullptr;
  bool m_withFiles = false;
  std::u16string m_rootFolder;
};
