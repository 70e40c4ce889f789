// What the cache page does with a typed folder when the sheet is confirmed, and how it shows
// the satellite-image cache's size.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

class CClientConfig;
class CFileCache;

enum CacheFolderResult {
  kCacheFolderInvalid,  // empty, or neither a folder nor one that could be made: nothing written
  kCacheFolderApplied,  // "Cache Dir" written and the satellite images moved
};

// Makes the folder when it is missing, stores it as the cache folder, and moves the satellite
// image cache into its "SatelliteImages\" subfolder; the old cache folder is removed when that
// leaves it empty and it is another folder.
CacheFolderResult ApplyCacheFolder(CClientConfig& config, CFileCache& satelliteImages, const CString& folder);

// Whether the page changed the folder the user saw when it opened (letter case aside).
bool CacheFolderChanged(const CString& startFolder, const CString& folder);

// "<n> MB" above 1048576 bytes, "<n> KB" above 1024, else "<n> bytes"; the words translated.
CString FormatByteSize(DWORD bytes);
