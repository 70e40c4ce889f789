// Scoped ownership of a named mutex shared by every process of the device: the constructor
// waits without a time limit, the destructor releases and closes.
#pragma once

#include <win/types.h>

class CMutexLock {
 public:
  explicit CMutexLock(LPCWSTR name);
  ~CMutexLock();
  CMutexLock(const CMutexLock&) = delete;
  CMutexLock& operator=(const CMutexLock&) = delete;

  // The mutex, owned by this thread for the scope. Never null: a mutex that cannot be opened is
  // waited for as a held one is, so the scope never runs without the lock.
  HANDLE GetHandle() const { return m_hMutex; }

 private:
  HANDLE m_hMutex;
};
