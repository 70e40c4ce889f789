// Events and mutexes that live in this process.
#pragma once

#include <win/handle_table.h>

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

class LocalMutex : public MutexObject {
 public:
  TakeResult TryTake(DWORD threadId) override {
    if (owner_ != 0 && owner_ != threadId) return TakeResult::kNotReady;
    owner_ = threadId;
    ++depth_;
    return TakeResult::kTaken;
  }
  bool Release(DWORD threadId) override;

 private:
  DWORD owner_ = 0;
  unsigned depth_ = 0;
};

}  // namespace qor::kernel
