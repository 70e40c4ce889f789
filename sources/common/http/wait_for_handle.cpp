#include "http/wait_for_handle.h"

#include <win/kernel.h>

bool WaitForHandle(HANDLE handle, DWORD timeout) {
  if (!handle) return true;
  DWORD slices = timeout / 100;
  for (DWORD slice = 0; timeout == INFINITE || slice < slices; ++slice) {
    if (WaitForSingleObject(handle, 100) == WAIT_OBJECT_0) {
      DWORD code = 0;
      // Threads report STILL_ACTIVE until they have really ended; events have no exit code.
      if (!GetExitCodeThread(handle, &code) || code != STILL_ACTIVE) return true;
    }
  }
  return false;
}
