// WaitForSingleObject, WaitForMultipleObjects and Sleep.
#include "named_mutex.h"
#include "wait_internal.h"
#include "waiter_list.h"

#include <win/kernel.h>

#include <array>
#include <optional>
#include <sched.h>
#include <thread>

namespace qor::kernel {
namespace {

// How often a wait re-checks objects that can change in another process.
constexpr auto kOutsidePollSlice = std::chrono::milliseconds(2);

using WaitableRef = std::shared_ptr<Waitable>;

// Takes the first of the objects that is signalled for this thread (the lowest index wins);
// none when none is. With WaitLock held.
std::optional<DWORD> TakeFirstReady(const WaitableRef* objects, size_t count, DWORD self) {
  for (size_t i = 0; i < count; ++i) {
    switch (objects[i]->TryTake(self)) {
      case TakeResult::kTaken: return WAIT_OBJECT_0 + static_cast<DWORD>(i);
      case TakeResult::kAbandoned: return WAIT_ABANDONED_0 + static_cast<DWORD>(i);
      case TakeResult::kNotReady: break;
    }
  }
  return std::nullopt;
}

// The wait's places in its objects' waiter lists, for as long as it sleeps. Joined and left
// with WaitLock held (it is declared after the lock in WaitForObjects, so it goes first).
class WaitEntries {
 public:
  WaitEntries(const WaitableRef* objects, size_t count, Sleeper& sleeper) : count_(count) {
    for (size_t i = 0; i < count; ++i) entries_[i].Join(objects[i]->Waiters(), sleeper);
  }
  ~WaitEntries() {
    for (size_t i = 0; i < count_; ++i) entries_[i].Leave();
  }
  WaitEntries(const WaitEntries&) = delete;
  WaitEntries& operator=(const WaitEntries&) = delete;

 private:
  size_t count_;
  std::array<WaitEntry, MAXIMUM_WAIT_OBJECTS> entries_;
};

DWORD WaitForObjects(const WaitableRef* objects, size_t count, DWORD milliseconds) {
  const DWORD self = GetCurrentThreadId();
  const auto deadline = DeadlineAfter(milliseconds);
  bool poll = false;
  for (size_t i = 0; i < count; ++i) poll = poll || objects[i]->ChangesOutsideProcess();

  auto lock = WaitLock();
  if (auto taken = TakeFirstReady(objects, count, self)) return *taken;
  if (milliseconds == 0) return WAIT_TIMEOUT;

  // Only a change of one of these objects (or the time) wakes this wait: the objects' changes
  // wake the threads in their own waiter lists, which this wait joins until it returns.
  std::shared_ptr<Sleeper> held = Sleeper::ForThisThread();
  Sleeper& sleeper = *held;
  sleeper.woken = false;
  WaitEntries entries(objects, count, sleeper);
  auto woken = [&] { return sleeper.woken.load(); };
  for (;;) {
    auto now = Clock::now();
    if (deadline && now >= *deadline) return WAIT_TIMEOUT;
    if (poll) {
      auto until = now + kOutsidePollSlice;
      if (deadline && *deadline < until) until = *deadline;
      sleeper.wake.wait_until(lock, until, woken);
    } else if (deadline) {
      sleeper.wake.wait_until(lock, *deadline, woken);
    } else {
      sleeper.wake.wait(lock, woken);
    }
    sleeper.woken = false;
    if (auto taken = TakeFirstReady(objects, count, self)) return *taken;
  }
}

}  // namespace
}  // namespace qor::kernel

using namespace qor::kernel;

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  if (bWaitAll) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return WAIT_FAILED;
  }
  // The wait holds the objects, not the handles: closing a handle meanwhile leaves it waiting on
  // the object, which its other handles (or its end) can still signal.
  std::array<std::shared_ptr<Waitable>, MAXIMUM_WAIT_OBJECTS> objects;
  for (DWORD i = 0; i < nCount; ++i) {
    objects[i] = LookupHandleAs<Waitable>(lpHandles[i]);
    if (!objects[i]) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
  }
  return WaitForObjects(objects.data(), nCount, dwMilliseconds);
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  auto object = LookupHandleAs<Waitable>(hHandle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  // A device-wide mutex alone blocks in the shared lock itself rather than polling.
  if (auto named = std::dynamic_pointer_cast<NamedMutex>(object)) {
    DWORD r = named->Wait(GetCurrentThreadId(), dwMilliseconds);
    if (r == WAIT_FAILED) SetLastError(ERROR_INVALID_HANDLE);
    return r;
  }
  return WaitForObjects(&object, 1, dwMilliseconds);
}

void Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == 0) {
    sched_yield();
    return;
  }
  if (dwMilliseconds == INFINITE) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
