// File-system steps of the file cache. Folders are device paths ending with '\'. Only files
// whose names belong to the cache (IsCacheFileName) are ever moved or deleted.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

#include <vector>

// "index.dat" (any case, as the file system compares names) or a name made only of digits.
bool IsCacheFileName(LPCWSTR name);

// Makes sure the folder exists, creating missing levels from the top; a trailing '\' or '/' is
// ignored. True when it is a folder afterwards, also for an empty path; false when a level is
// a file or cannot be made.
bool CreateFolderPath(LPCWSTR path);

// The path with a '\' appended unless it is empty or already ends in '\' or '/'.
CString WithTrailingBackslash(LPCWSTR path);

// True for an existing file; a folder of that name is not a file.
bool IsExistingFile(LPCWSTR path);
// The size of an existing file (not a folder); false when there is none or it passes 32 bits.
bool GetFileSizeOf(LPCWSTR path, DWORD& size);
// The size of a file that can be opened for reading and holds at least one byte.
bool GetReadableFileSize(LPCWSTR path, DWORD& size);

// Names of the cache's files (not folders) in the folder.
std::vector<CString> ListCacheFiles(const CString& folder);
