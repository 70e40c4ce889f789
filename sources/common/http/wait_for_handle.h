#pragma once

#include <win/types.h>

// True at once for a null handle; otherwise waits in slices of 100 ms, up to timeout / 100
// slices (INFINITE: without end), and is true as soon as the handle is signalled and, for a
// thread, its exit code is no longer STILL_ACTIVE.
bool WaitForHandle(HANDLE handle, DWORD timeout);
