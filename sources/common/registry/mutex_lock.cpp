#include "registry/mutex_lock.h"

#include <win/kernel.h>

namespace {
// Between tries to open a mutex that cannot be opened now (each try waits a moment itself).
constexpr DWORD kReopenPauseMs = 100;
}  // namespace

CMutexLock::CMutexLock(LPCWSTR name) : m_hMutex(CreateMutexW(nullptr, FALSE, name)) {
  // A name another process keeps from being opened (it stopped while opening it, or its files
  // are damaged while others use it) is tried again until it opens: what the lock keeps out
  // must never run unlocked. The platform says why each try failed.
  while (!m_hMutex) {
    Sleep(kReopenPauseMs);
    m_hMutex = CreateMutexW(nullptr, FALSE, name);
  }
  // A holder that died leaves the mutex abandoned; the wait still hands it over to us.
  WaitForSingleObject(m_hMutex, INFINITE);
}

CMutexLock::~CMutexLock() {
  ReleaseMutex(m_hMutex);
  CloseHandle(m_hMutex);
}
