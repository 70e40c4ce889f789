/*
 * Helpers that recognise the cache's own file names, build folder paths level by level, read file
 * sizes within the cache's limits, and list a folder's cache files. Folder arguments must end with
 * '\', as WithTrailingBackslash makes them, because names are appended to them directly.
 */
#include "filecache/cache_folder.h"

#include <win/files.h>
#include <win/kernel.h>
#include <win/text.h>

bool IsCacheFileName(LPCWSTR name) {
  if (!name || !*name) return false;
  if (_wcsicmp(name, u"index.dat") == 0) return true;
  // Any non-digit rejects the name, so "0000" and "00000" count as cache files but "12.tmp" does
  // not.
  for (const WCHAR* c = name; *c; ++c)
    if (*c < u'0' || *c > u'9') return false;
  return true;
}

CString WithTrailingBackslash(LPCWSTR path) {
  CString result(path ? path : u"");
  const int length = result.GetLength();
  // For "\Cache" the result is "\Cache\"; a path ending in '/' is left as it is.
  if (length > 0 && result[length - 1] != u'\\' && result[length - 1] != u'/') result += u'\\';
  return result;
}

bool CreateFolderPath(LPCWSTR path) {
  if (!path || !*path) return true;
  CString level;
  // Each separator, and the end, checks the path built so far, so for "\A/B" first "\A" and then
  // "\A\B" is checked or created; a '/' is stored as '\' and a lone leading "\" is skipped.
  for (const WCHAR* c = path;; ++c) {
    const bool separator = *c == u'\\' || *c == u'/' || *c == 0;
    if (separator && !level.IsEmpty() && level != u"\\") {
      const DWORD attributes = GetFileAttributesW(level);
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A failed create does not stop the walk when the level reads as a directory afterwards;
        // the check after the loop gives the result.
        if (!CreateDirectoryW(level, nullptr) && !(GetFileAttributesW(level) & FILE_ATTRIBUTE_DIRECTORY))
          return false;
      } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
      }
    }
    if (*c == 0) break;
    level += *c == u'/' ? u'\\' : *c;
  }
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsExistingFile(LPCWSTR path) {
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool GetFileSizeOf(LPCWSTR path, DWORD& size) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return false;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || data.nFileSizeHigh != 0) return false;
  size = data.nFileSizeLow;
  return true;
}

bool GetReadableFileSize(LPCWSTR path, DWORD& size) {
  if (!IsExistingFile(path)) return false;
  // Opening with read sharing only also fails while another handle has the file open for writing.
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  CloseHandle(file);
  // An empty file is refused, as is one of 4 GiB or more.
  if (low == INVALID_FILE_SIZE || high != 0 || low == 0) return false;
  size = low;
  return true;
}

std::vector<CString> ListCacheFiles(const CString& folder) {
  std::vector<CString> names;
  if (folder.IsEmpty()) return names;
  WIN32_FIND_DATAW found{};
  // The folder must already end with '\' for this pattern to search inside it.
  HANDLE search = FindFirstFileW(folder + u"*", &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsCacheFileName(found.cFileName))
      names.emplace_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}
