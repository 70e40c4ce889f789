// CreateEvent, SetEvent, ResetEvent, CreateMutex and ReleaseMutex.
#include "named_mutex.h"
#include "sync_objects.h"

#include <win/kernel.h>

#include <map>
#include <string>
#include <vector>

namespace qor::kernel {

namespace {

// The local mutexes the calling thread owns, so that its end can abandon them. Entries whose
// mutex was released since, or is gone, are dropped then (and when the list is walked).
class OwnedLocalMutexes {
 public:
  // Runs when the thread ends. Mutexes are abandoned under WaitLock, but their waiters are woken
  // only after the lock is dropped, the same order SetEventState and ReleaseMutex follow.
  ~OwnedLocalMutexes() {
    std::vector<std::shared_ptr<LocalMutex>> abandoned;
    const DWORD self = GetCurrentThreadId();
    {
      auto lock = WaitLock();
      for (auto& weak : owned_)
        if (auto mutex = weak.lock(); mutex && mutex->AbandonLocked(self)) abandoned.push_back(std::move(mutex));
      owned_.clear();
      // From here on Add does nothing, so a wait in a later thread-local destructor cannot list a
      // mutex that nothing would abandon.
      gone_ = true;
    }
    for (auto& mutex : abandoned) mutex->NotifyWaiters();
  }
  // With WaitLock held. A thread already past its end (a wait in a later thread-local
  // destructor) is not listed: nothing would abandon for it any more.
  void Add(const std::shared_ptr<LocalMutex>& mutex) {
    if (gone_) return;
    // Dropping expired entries on each add keeps mutexes destroyed while still owned from piling
    // up in the list.
    std::erase_if(owned_, [](const std::weak_ptr<LocalMutex>& weak) { return weak.expired(); });
    owned_.push_back(mutex);
  }
  void Remove(const LocalMutex* mutex) {
    // Drops expired entries as well as the released mutex.
    std::erase_if(owned_, [mutex](const std::weak_ptr<LocalMutex>& weak) {
      auto held = weak.lock();
      return !held || held.get() == mutex;
    });
  }

 private:
  std::vector<std::weak_ptr<LocalMutex>> owned_;
  bool gone_ = false;
};

OwnedLocalMutexes& ThreadsOwnedMutexes() {
  thread_local OwnedLocalMutexes owned;
  return owned;
}

}  // namespace

TakeResult LocalMutex::TryTake(DWORD threadId) {
  if (owner_ != 0 && owner_ != threadId) return TakeResult::kNotReady;
  const bool first = depth_ == 0;
  owner_ = threadId;
  ++depth_;
  if (!first) return TakeResult::kTaken;
  // Only the first level is listed, and only when the taker is the calling thread, because the
  // list is thread-local. A take on behalf of another thread id is not recorded here.
  if (threadId == GetCurrentThreadId()) ThreadsOwnedMutexes().Add(shared_from_this());
  if (!abandoned_) return TakeResult::kTaken;
  abandoned_ = false;  // said once, to the thread that takes it over
  return TakeResult::kAbandoned;
}

bool LocalMutex::Release(DWORD threadId) {
  if (owner_ != threadId || depth_ == 0) return false;
  if (--depth_ == 0) {
    owner_ = 0;
    // Removal mirrors Add: only the calling thread's own list is touched, and only when the last
    // level goes.
    if (threadId == GetCurrentThreadId()) ThreadsOwnedMutexes().Remove(this);
  }
  return true;
}

bool LocalMutex::AbandonLocked(DWORD threadId) {
  if (owner_ != threadId || depth_ == 0) return false;
  // All levels go at once: an owner three levels deep leaves depth_ at 0, not 2. The next TryTake
  // then reports kAbandoned.
  owner_ = 0;
  depth_ = 0;
  abandoned_ = true;
  return true;
}

namespace {

std::mutex g_eventNamesLock;
// Holds weak pointers, so a name keeps its event only while some handle holds it. The map is never
// destroyed, so it stays usable late in process exit.
std::map<std::u16string, std::weak_ptr<EventObject>>& NamedEvents() {
  static auto* events = new std::map<std::u16string, std::weak_ptr<EventObject>>;
  return *events;
}

HANDLE Publish(std::shared_ptr<KernelObject> object, bool existed) {
  HANDLE handle = InsertHandle(std::move(object));
  if (!handle) {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return nullptr;
  }
  // ERROR_ALREADY_EXISTS is set only on success, after a handle was inserted for an object found
  // under its name.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL SetEventState(HANDLE hEvent, bool signalled) {
  auto event = LookupHandleAs<EventObject>(hEvent);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    auto lock = WaitLock();
    event->SetLocked(signalled);
  }
  if (signalled) event->NotifyWaiters();  // only the threads waiting on this event
  return TRUE;
}

}  // namespace
}  // namespace qor::kernel

using namespace qor::kernel;

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
  if (!lpName || !*lpName) return Publish(std::make_shared<EventObject>(bManualReset, bInitialState), false);
  std::u16string name(lpName);
  std::lock_guard<std::mutex> guard(g_eventNamesLock);
  auto& events = NamedEvents();
  if (auto it = events.find(name); it != events.end()) {
    if (auto event = it->second.lock()) return Publish(event, true);
  }
  auto event = std::make_shared<EventObject>(bManualReset, bInitialState);
  // A name whose event has expired gets a fresh event with the new settings, replacing the stale
  // entry.
  events[name] = event;
  return Publish(event, false);
}

BOOL SetEvent(HANDLE hEvent) { return SetEventState(hEvent, true); }

BOOL ResetEvent(HANDLE hEvent) { return SetEventState(hEvent, false); }

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
  DWORD self = GetCurrentThreadId();
  if (!lpName || !*lpName) {
    auto mutex = std::make_shared<LocalMutex>();
    if (bInitialOwner) {
      auto lock = WaitLock();
      // TryTake must run under WaitLock. On a mutex nobody else can see yet it always succeeds,
      // and it lists the mutex for this thread.
      mutex->TryTake(self);
    }
    return Publish(mutex, false);
  }
  bool existed = false;
  auto mutex = NamedMutex::Open(lpName, &existed);
  if (!mutex) return nullptr;  // last error set by Open
  // Ownership is taken only when no process of the device had the name open. For an existing name
  // the handle comes back unowned, with ERROR_ALREADY_EXISTS.
  if (bInitialOwner && !existed) mutex->Wait(self, INFINITE);
  return Publish(mutex, existed);
}

BOOL ReleaseMutex(HANDLE hMutex) {
  auto mutex = LookupHandleAs<MutexObject>(hMutex);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    auto lock = WaitLock();
    // Release gives up one recursion level. Waiters are woken only after WaitLock is dropped.
    if (!mutex->Release(GetCurrentThreadId())) {
      SetLastError(ERROR_NOT_OWNER);
      return FALSE;
    }
  }
  mutex->NotifyWaiters();
  return TRUE;
}
