// A mutex shared by every process of the device under one name.
//
// The lock itself is a robust, process-shared pthread mutex in a run block (a page of shared
// memory no process can shrink under the others) that <root>/run/mutex/<name>.mtx names, so
// the kernel hands it on when its holder dies: the next locker sees EOWNERDEAD and reports
// WAIT_ABANDONED. Recursion of the owning thread is counted here,
// in the process, and only the first level takes the shared lock.
//
// Whether the name "already exists" on the device is told by <name>.refs: every process with
// the name open holds a shared flock on it, so an exclusive try-lock succeeds only when no one
// else has it open. Opening is serialised by an exclusive flock on the .mtx file, which also
// lets the first opener make a fresh lock whatever an earlier run of the device left. A name
// that is open elsewhere but whose .mtx file names no lock of the device's user is refused
// (ERROR_INVALID_DATA): a fresh lock would not exclude the processes that have it open.
#pragma once

#include "sync_objects.h"

#include <memory>
#include <string>
#include <pthread.h>

namespace qor::kernel {

class NamedMutex : public MutexObject {
 public:
  // Opens (or creates) the device's mutex of that name; `existed` tells whether some process
  // of the device had it open. Null with the last error set on failure.
  static std::shared_ptr<NamedMutex> Open(const std::u16string& name, bool* existed);
  ~NamedMutex() override;

  TakeResult TryTake(DWORD threadId) override;  // with WaitLock held; never blocks
  bool ChangesOutsideProcess() const override { return true; }
  bool Release(DWORD threadId) override;

  // Blocks (without WaitLock) until the calling thread owns the mutex or the time is up.
  // Returns WAIT_OBJECT_0, WAIT_ABANDONED or WAIT_TIMEOUT.
  DWORD Wait(DWORD threadId, DWORD milliseconds);

  NamedMutex(int refsFd, void* mapping);

 private:
  TakeResult Adopt(DWORD threadId, int lockResult);  // with WaitLock held

  int refsFd_;
  void* mapping_;
  pthread_mutex_t* lock_;
  DWORD owner_ = 0;   // guarded by WaitLock
  unsigned depth_ = 0;
};

}  // namespace qor::kernel
