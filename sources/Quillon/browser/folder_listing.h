// What the file browser shows of a device folder, and how it walks between folders. Folders
// are device paths ending in '\'; the root is "\".
#pragma once

#include <string>
#include <vector>

struct FolderEntry {
  std::u16string name;
  bool folder = false;
};

// The folder's subfolders (when asked) sorted by name, then the files matching any of the
// ';'-separated patterns, sorted by name. A folder that can't be read lists nothing.
std::vector<FolderEntry> ListFolder(const std::u16string& folder, const std::u16string& patterns, bool withFolders);

// One entry of the folder tree: 'd' a folder, 'e' a program or link (exe, lnk), 'f' another file.
struct TreeEntry {
  std::u16string name;
  char16_t type = u'f';
  bool hasChildren = false;  // a folder with something the tree would list inside
};

// Everything in the folder (files only when asked), folders first, then programs, then files,
// each kind sorted by name regardless of case. A folder that can't be read lists nothing.
std::vector<TreeEntry> ListTreeFolder(const std::u16string& folder, bool withFiles);

// The ';'-separated patterns of a file type ("*.txt;*.log"), empty ones left out.
std::vector<std::u16string> SplitPatterns(const std::u16string& patterns);

// The folder above: cut after the second-last '\'; the root stays the root.
std::u16string ParentFolder(const std::u16string& folder);
// The folder part of a path (before its last '\', the root when that is empty) when it is an
// existing folder; else the user's documents folder. Always ends in '\'.
std::u16string StartFolder(const std::u16string& path);
