#include "install/FileDelete.h"

#include <win/files.h>
#include <win/kernel.h>

namespace qor::ambrel {

// The file is deleted as it is: it is never opened for writing first, so a file that can't be
// deleted keeps its content.
BOOL DeleteFileWithRetries(LPCWSTR path) {
  if (path == nullptr || path[0] == u'\0') return TRUE;
  for (int attempt = 0; attempt < kDeleteAttempts; ++attempt) {
    if (DeleteFileW(path)) return TRUE;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return TRUE;
    if (attempt + 1 < kDeleteAttempts) Sleep(kDeleteRetryMs);
  }
  return FALSE;
}

}  // namespace qor::ambrel
