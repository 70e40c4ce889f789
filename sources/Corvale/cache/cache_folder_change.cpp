/*
 * Applies a folder typed on the cache page: it checks or creates the folder and stores it in the
 * client config. It points the satellite-image cache at the config's subfolder and removes the old
 * folder. It also formats a byte count as text.
 */
#include "cache/cache_folder_change.h"

#include "config/client_config.h"
#include "filecache/cache_folder.h"
#include "filecache/file_cache.h"
#include "localizer/localizer.h"

#include <win/files.h>
#include <win/text.h>

namespace {

bool IsFolder(const CString& path) {
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

CacheFolderResult ApplyCacheFolder(CClientConfig& config, CFileCache& satelliteImages, const CString& folder) {
  if (folder.IsEmpty() || !(IsFolder(folder) || CreateFolderPath(folder))) return kCacheFolderInvalid;
  const CString oldFolder = config.GetCacheDir();
  config.SetCacheDir(folder);
  const CString newFolder = config.GetCacheDir();
  satelliteImages.SetFolder(config.GetSatelliteImagesDir());
  // RemoveDirectoryW only removes an empty folder, so an old folder still holding files stays.
  if (newFolder.CompareNoCase(oldFolder) != 0) RemoveDirectoryW(oldFolder);
  return kCacheFolderApplied;
}

bool CacheFolderChanged(const CString& startFolder, const CString& folder) {
  return folder.CompareNoCase(startFolder) != 0;
}

CString FormatByteSize(DWORD bytes) {
  CString text;
  // Example: 1048576 bytes gives "1024 KB", 1048577 gives "1 MB", and 1024 gives "1024 bytes".
  if (bytes > 1048576) {
    text.Format(u"%u %s", bytes / 1048576, static_cast<LPCWSTR>(LocalizeText(u"MB")));
  } else if (bytes > 1024) {
    text.Format(u"%u %s", bytes / 1024, static_cast<LPCWSTR>(LocalizeText(u"KB")));
  } else {
    text.Format(u"%u %s", bytes, static_cast<LPCWSTR>(LocalizeText(u"bytes")));
  }
  return text;
}
