// Events and mutexes that live in this process.
#pragma once

#include <win/handle_table.h>

#include <memory>

namespace qor::kernel {

class EventObject : public Waitable {
 public:
  EventObject(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

  TakeResult TryTake(DWORD) override {
    if (!signalled_) return TakeResult::kNotReady;
    if (!manualReset_) signalled_ = false;  // an automatic event releases exactly one waiter
    return TakeResult::kTaken;
  }
  // With WaitLock held.
  void SetLocked(bool signalled) { signalled_ = signalled; }

 private:
  const bool manualReset_;
  bool signalled_;
};

// Common to in-process and device-wide mutexes: ownership is per thread and recursive.
class MutexObject : public Waitable {
 public:
  // Gives up one level of ownership; false when `threadId` is not the owner.
  virtual bool Release(DWORD threadId) = 0;
};

// A mutex of this process alone. The thread that owns it may end without releasing it: the
// mutex is then abandoned, and the next thread to take it gets it with WAIT_ABANDONED, as a
// device-wide mutex whose holder died is handed on.
class LocalMutex : public MutexObject, public std::enable_shared_from_this<LocalMutex> {
 public:
  TakeResult TryTake(DWORD threadId) override;
  bool Release(DWORD threadId) override;
  // The owning thread is ending: gives the mutex up as abandoned. With WaitLock held; false
  // when `threadId` does not own it (any more).
  bool AbandonLocked(DWORD threadId);

 private:
  DWORD owner_ = 0;
  unsigned depth_ = 0;
  bool abandoned_ = false;
};

}  // namespace qor::kernel
