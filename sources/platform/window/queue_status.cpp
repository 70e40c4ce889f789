// What a thread's queue holds, and waiting for queue content together with kernel objects.
#include "local_windows.h"
#include "thread_queue.h"

#include <win/kernel.h>

#include <algorithm>

namespace qor::window {
namespace {

DWORD KindOfInput(UINT message) {
  if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return QS_KEY;
  return message == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
}

// The kinds of message waiting in the queue now.
DWORD Waiting(ThreadQueue& queue) {
  std::lock_guard<std::mutex> guard(queue.lock);
  DWORD kinds = 0;
  if (!queue.posted.empty() || queue.quitPosted) kinds |= QS_POSTMESSAGE;
  if (!queue.sent.empty()) kinds |= QS_SENDMESSAGE;
  for (const auto& waiting : queue.input) kinds |= KindOfInput(waiting.msg.message);
  if (!queue.needsPaint.empty()) kinds |= QS_PAINT;
  uint64_t now = NowMs();
  for (const Timer& timer : queue.timers)
    if (timer.due <= now) kinds |= QS_TIMER;
  return kinds;
}

// When the queue's earliest timer is due (0: none).
uint64_t NextTimerDue(ThreadQueue& queue) {
  std::lock_guard<std::mutex> guard(queue.lock);
  uint64_t next = 0;
  for (const Timer& timer : queue.timers)
    if (!next || timer.due < next) next = timer.due;
  return next;
}

}  // namespace
}  // namespace qor::window

using namespace qor::window;

DWORD GetQueueStatus(UINT flags) {
  ThreadQueue& queue = CurrentQueue();
  DWORD now = Waiting(queue) & flags;
  DWORD arrived;
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    arrived = queue.arrived & flags;
    queue.arrived &= ~flags;
  }
  return MAKELONG(static_cast<WORD>(arrived), static_cast<WORD>(now));
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD timeoutMs, DWORD wakeMask, DWORD flags) {
  (void)flags;  // queue content that is already there always ends the wait, as with MWMO_INPUTAVAILABLE
  if (count > MAXIMUM_WAIT_OBJECTS || (count && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  ThreadQueue& queue = CurrentQueue();
  const uint64_t deadline = timeoutMs == INFINITE ? 0 : NowMs() + timeoutMs;
  for (;;) {
    queue.ClearWake();
    // Messages sent to this thread are handled while it waits, as in GetMessage.
    HandleSentMessages(queue);
    if (count) {
      DWORD r = WaitForMultipleObjects(count, handles, FALSE, 0);
      if (r != WAIT_TIMEOUT) return r;
    }
    if (Waiting(queue) & wakeMask) return WAIT_OBJECT_0 + count;
    uint64_t now = NowMs();
    if (deadline && now >= deadline) return WAIT_TIMEOUT;
    // Kernel objects wake no descriptor: look at them again every few milliseconds.
    uint64_t until = deadline;
    if (count) until = until ? std::min(until, now + 2) : now + 2;
    if (wakeMask & QS_TIMER) {
      uint64_t timer = NextTimerDue(queue);
      if (timer) until = until ? std::min(until, timer) : timer;
    }
    if (until && until <= now) until = now + 1;
    WaitOnce(queue, -1, until);
  }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs, DWORD wakeMask) {
  if (waitAll) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return WAIT_FAILED;
  }
  return MsgWaitForMultipleObjectsEx(count, handles, timeoutMs, wakeMask, 0);
}
