#include "registry/mutex_lock.h"

#include <win/kernel.h>

namespace {
// Between tries to open a mutex whose name another process keeps locked (each try waits a
// moment itself).
constexpr DWORD kReopenPauseMs = 100;
}  // namespace

CMutexLock::CMutexLock(LPCWSTR name) : m_hMutex(CreateMutexW(nullptr, FALSE, name)) {
  // A process that stopped while opening the name keeps it from being opened: that is waited
  // out as a held mutex is. Any other failure (the device's folder gone, the name's files
  // damaged or not the device user's) will not pass by waiting; the platform has said why.
  while (!m_hMutex && GetLastError() == ERROR_TIMEOUT) {
    Sleep(kReopenPauseMs);
    m_hMutex = CreateMutexW(nullptr, FALSE, name);
  }
  if (!m_hMutex) return;
  const DWORD waited = WaitForSingleObject(m_hMutex, INFINITE);
  m_bHeld = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

CMutexLock::~CMutexLock() {
  if (!m_hMutex) return;
  if (m_bHeld) ReleaseMutex(m_hMutex);
  CloseHandle(m_hMutex);
}
