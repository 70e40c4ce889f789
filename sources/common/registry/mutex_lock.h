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

  // Null when the mutex could not be created; the scope then runs without the lock.
  HANDLE GetHandle() const { return m_hMutex; }

 private:
  HANDLE m_hMutex;
};
