/*
 * Reads device folders with the platform's find-file calls and shapes the results for the browser:
 * subfolders and pattern-matched files for the file list, kind-sorted entries for the tree, and
 * the path arithmetic used to move between folders. ListFolder joins its folder to a pattern
 * directly, so that folder must already end in '\'; the tree functions add the '\' themselves.
 */
#include "browser/folder_listing.h"

#include <windows.h>

#include <win/files.h>
#include <win/shell.h>

#include <algorithm>
#include <string_view>

namespace {

std::vector<std::u16string> Find(const std::u16string& folder, const std::u16string& pattern, bool folders) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((folder + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // Keeps only entries whose directory flag equals `folders`, so one search yields either
    // folders or files.
    if (((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folders) names.emplace_back(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

std::u16string WithSlash(std::u16string folder) {
  // An empty folder becomes "\", the root.
  if (folder.empty() || folder.back() != u'\\') folder += u'\\';
  return folder;
}

char16_t TreeType(const WIN32_FIND_DATAW& found) {
  if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return u'd';
  const std::u16string name(found.cFileName);
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos) return u'f';
  const std::u16string extension = name.substr(dot + 1);
  // The extension is compared regardless of case, so "Setup.EXE" is a program; a name with no dot
  // is a plain file.
  return ::lstrcmpiW(extension.c_str(), u"exe") == 0 || ::lstrcmpiW(extension.c_str(), u"lnk") == 0 ? u'e' : u'f';
}

bool Listable(const WIN32_FIND_DATAW& found, bool withFiles) {
  const std::u16string_view name(found.cFileName);
  if (name == u"." || name == u"..") return false;
  return withFiles || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether the tree would show anything inside the folder.
bool HasTreeChildren(const std::u16string& folder, bool withFiles) {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((WithSlash(folder) + u"*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool any = false;
  // Stops at the first listable entry instead of reading the whole folder.
  do any = Listable(found, withFiles);
  while (!any && ::FindNextFileW(search, &found));
  ::FindClose(search);
  return any;
}

}  // namespace

std::vector<TreeEntry> ListTreeFolder(const std::u16string& folder, bool withFiles) {
  std::vector<TreeEntry> entries;
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((WithSlash(folder) + u"*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    if (Listable(found, withFiles)) entries.push_back({found.cFileName, TreeType(found), false});
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  // The type letters order as 'd' < 'e' < 'f', which puts folders first, then programs, then
  // files.
  std::sort(entries.begin(), entries.end(), [](const TreeEntry& a, const TreeEntry& b) {
    if (a.type != b.type) return a.type < b.type;
    return ::lstrcmpiW(a.name.c_str(), b.name.c_str()) < 0;
  });
  for (TreeEntry& entry : entries)
    if (entry.type == u'd') entry.hasChildren = HasTreeChildren(WithSlash(folder) + entry.name, withFiles);
  return entries;
}

std::vector<FolderEntry> ListFolder(const std::u16string& folder, const std::u16string& patterns, bool withFolders) {
  std::vector<FolderEntry> entries;
  if (withFolders) {
    std::vector<std::u16string> folders = Find(folder, u"*.*", true);
    // Sorted by code unit, so case counts: "Zed" comes before "apple".
    std::sort(folders.begin(), folders.end());
    for (auto& name : folders) entries.push_back({std::move(name), true});
  }
  std::vector<std::u16string> files;
  for (const std::u16string& pattern : SplitPatterns(patterns)) {
    std::vector<std::u16string> matched = Find(folder, pattern, false);
    files.insert(files.end(), matched.begin(), matched.end());
  }
  std::sort(files.begin(), files.end());
  // A file two patterns match is one file.
  files.erase(std::unique(files.begin(), files.end()), files.end());
  for (auto& name : files) entries.push_back({std::move(name), false});
  return entries;
}

std::vector<std::u16string> SplitPatterns(const std::u16string& patterns) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  // "*.txt;;*.log;" gives "*.txt" and "*.log" and an empty text gives nothing; the bound includes
  // size so the part after the last ';' is taken.
  while (start <= patterns.size()) {
    const size_t end = std::min(patterns.find(u';', start), patterns.size());
    if (end > start) parts.push_back(patterns.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::u16string ParentFolder(const std::u16string& folder) {
  if (folder.size() < 2) return u"\\";
  // The search starts before the trailing '\': "\a\b\" finds the '\' at index 2 and gives "\a\",
  // and "\a\" gives "\".
  const size_t cut = folder.rfind(u'\\', folder.size() - 2);
  return cut == std::u16string::npos ? u"\\" : folder.substr(0, cut + 1);
}

std::u16string StartFolder(const std::u16string& path) {
  if (!path.empty()) {
    const size_t slash = path.rfind(u'\\');
    // "\a\b.txt" gives "\a"; "\b.txt" and a path with no '\' both give the root.
    std::u16string folder = slash == std::u16string::npos || slash == 0 ? u"\\" : path.substr(0, slash);
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return WithSlash(folder);
  }
  WCHAR documents[MAX_PATH] = {};
  // Without a documents folder the root is used.
  if (!::SHGetSpecialFolderPath(nullptr, documents, CSIDL_PERSONAL, FALSE)) return u"\\";
  return WithSlash(documents);
}
