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

  // Whether this thread owns the mutex for the scope. A holder that died inside its section
  // leaves the mutex abandoned and the wait hands it over: held, over what the dead holder left
  // (each registry value is stored whole on its own, so a section finds old or new values,
  // never torn ones). Not held when the mutex could not be opened (the device's folder gone,
  // its files damaged) or the wait failed (its shared lock damaged): the section it guards must
  // then not run, and the caller fails instead.
  BOOL IsHeld() const { return m_bHeld; }
  // The mutex; null when it could not be opened.
  HANDLE GetHandle() const { return m_hMutex; }

 private:
  HANDLE m_hMutex;
  BOOL m_bHeld = FALSE;
};
