// WaitForSingleObject, WaitForMultipleObjects and Sleep.
#include "named_mutex.h"
#include "wait_internal.h"

#include <win/kernel.h>

#include <sched.h>
#include <thread>
#include <vector>

namespace qor::kernel {
namespace {

// How often a wait re-checks objects that can change in another process.
constexpr auto kOutsidePollSlice = std::chrono::milliseconds(2);

DWORD WaitForObjects(const std::vector<std::shared_ptr<Waitable>>& objects, DWORD milliseconds) {
  const DWORD self = GetCurrentThreadId();
  const auto deadline = DeadlineAfter(milliseconds);
  bool poll = false;
  for (auto& object : objects) poll = poll || object->ChangesOutsideProcess();

  auto lock = WaitLock();
  for (;;) {
    for (size_t i = 0; i < objects.size(); ++i) {
      switch (objects[i]->TryTake(self)) {
        case TakeResult::kTaken: return WAIT_OBJECT_0 + static_cast<DWORD>(i);
        case TakeResult::kAbandoned: return WAIT_ABANDONED_0 + static_cast<DWORD>(i);
        case TakeResult::kNotReady: break;
      }
    }
    auto now = Clock::now();
    if (milliseconds == 0 || (deadline && now >= *deadline)) return WAIT_TIMEOUT;
    if (poll) {
      auto until = now + kOutsidePollSlice;
      if (deadline && *deadline < until) until = *deadline;
      WaitCondition().wait_until(lock, until);
    } else if (deadline) {
      WaitCondition().wait_until(lock, *deadline);
    } else {
      WaitCondition().wait(lock);
    }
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
  std::vector<std::shared_ptr<Waitable>> objects;
  objects.reserve(nCount);
  for (DWORD i = 0; i < nCount; ++i) {
    auto object = LookupHandleAs<Waitable>(lpHandles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }
  return WaitForObjects(objects, dwMilliseconds);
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
  return WaitForObjects({object}, dwMilliseconds);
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
