#pragma once

#include <win/types.h>

namespace qor::ambrel {

// Deletes the file, retrying for a while as long as another process holds it open or loaded.
// TRUE when it is gone (or was never there, or the path is empty); FALSE after the last retry.
BOOL DeleteFileWithRetries(LPCWSTR path);

inline constexpr int kDeleteAttempts = 10;
inline constexpr DWORD kDeleteRetryMs = 500;

}  // namespace qor::ambrel
