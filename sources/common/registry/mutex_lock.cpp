#include "registry/mutex_lock.h"

#include <win/kernel.h>

CMutexLock::CMutexLock(LPCWSTR name) : m_hMutex(CreateMutexW(nullptr, FALSE, name)) {
  // A holder that died leaves the mutex abandoned; the wait still hands it over to us.
  if (m_hMutex) WaitForSingleObject(m_hMutex, INFINITE);
}

CMutexLock::~CMutexLock() {
  if (m_hMutex) {
    ReleaseMutex(m_hMutex);
    CloseHandle(m_hMutex);
  }
}
