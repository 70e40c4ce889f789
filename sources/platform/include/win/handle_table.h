// The process's table of kernel handles, shared by every platform area (threads, events and
// mutexes here; files, mappings, find handles and modules in their own areas).
//
// A handle is a 32-bit value, a multiple of 4, handed out in increasing order and never reused
// while the process runs, so a stale handle can never reach a newer object. The table owns one
// reference (shared_ptr) per handle; an object lives while a handle or a user (for example a
// running thread) still holds it.
//
// Objects that WaitForSingleObject / WaitForMultipleObjects can wait on derive from Waitable.
// All in-process waitable state is guarded by one lock (WaitLock): a subclass changes its state
// with the lock held and then calls its NotifyWaiters(), which wakes the threads waiting on
// that object only (each wait joins the waiter lists of its objects while it sleeps).
#pragma once

#include <win/types.h>

#include <memory>
#include <mutex>

namespace qor::kernel {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
};

// What happened when a waiting thread tried to take a waitable object.
enum class TakeResult {
  kNotReady,   // not signalled for this thread
  kTaken,      // signalled; the wait is satisfied (an auto-reset event was reset, a mutex owned)
  kAbandoned,  // a mutex whose owner died without releasing it; now owned by the caller
};

struct WaitEntry;  // one waiting thread's place in one object's list (kernel area)

// The threads asleep in a wait on one object. It has its own small lock, taken after WaitLock,
// so that an object can wake its waiters whether or not the caller holds WaitLock; waits join
// and leave the list with WaitLock held.
class WaiterList {
 public:
  WaiterList() = default;
  WaiterList(const WaiterList&) = delete;
  WaiterList& operator=(const WaiterList&) = delete;

  // Wakes every thread in the list so it re-checks its objects.
  void WakeAll();

 private:
  friend struct WaitEntry;
  std::mutex lock_;
  WaitEntry* first_ = nullptr;
};

class Waitable : public KernelObject {
 public:
  // Called with WaitLock held; must neither block nor call the platform's wait functions.
  // Takes the object for `threadId` when it is signalled for that thread.
  virtual TakeResult TryTake(DWORD threadId) = 0;

  // True for objects whose state can change without NotifyWaiters being called in this process
  // (a mutex shared with other processes, a process that is not our child). Waits that involve
  // such an object re-check in short slices.
  virtual bool ChangesOutsideProcess() const { return false; }

  // The list a wait on this object joins. Objects that stand for one shared state (the handles
  // on one child process and its main thread) return the state's list, so one change of it
  // wakes the waiters of them all.
  virtual WaiterList& Waiters() { return waiters_; }

  // Wakes the threads waiting on this object so they re-check it; call after changing the
  // state, with or without WaitLock held.
  void NotifyWaiters() { Waiters().WakeAll(); }

 private:
  WaiterList waiters_;
};

// The lock guarding every in-process waitable's state. A subclass changes the state that
// TryTake looks at only while holding it (it is not recursive).
std::unique_lock<std::mutex> WaitLock();

// Adds an object to the table and returns its new handle; nullptr only when the object is null.
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object of a handle, or null for a closed or unknown handle.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

// The object of a handle when it is of type T, else null. Does not touch the last error.
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// Removes a handle from the table. Returns false when the handle was not in the table.
// The object is destroyed outside the table's lock once no one else holds it.
bool RemoveHandle(HANDLE handle);

// Number of open handles (for leak checks in tests).
size_t OpenHandleCount();

}  // namespace qor::kernel
