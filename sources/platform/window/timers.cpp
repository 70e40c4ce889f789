// Window and thread timers. A timer belongs to the queue of the thread that owns its window (or
// of the calling thread when it has no window); its WM_TIMER is made when the thread looks for
// a message and nothing else waits, so a busy thread gets one WM_TIMER, not a backlog.
#include "local_windows.h"

#include <algorithm>

namespace qor::window {
namespace {

std::shared_ptr<ThreadQueue> TimerQueue(HWND hwnd) {
  if (!hwnd) return CurrentQueuePtr();
  auto window = FindLocalWindow(hwnd);
  if (!window) return nullptr;
  std::lock_guard<std::mutex> guard(LocalLock());
  return window->queue.lock();
}

std::mutex g_idLock;
UINT_PTR g_nextThreadTimerId = 0x7F00;

}  // namespace
}  // namespace qor::window

using namespace qor::window;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  auto queue = TimerQueue(hwnd);
  if (!queue) return 0;
  if (elapseMs < USER_TIMER_MINIMUM) elapseMs = USER_TIMER_MINIMUM;
  UINT_PTR result;
  {
    std::lock_guard<std::mutex> guard(queue->lock);
    if (!queue->alive) return 0;
    auto& timers = queue->timers;
    auto same = [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; };
    auto existing = std::find_if(timers.begin(), timers.end(), same);
    if (!hwnd && (id == 0 || existing == timers.end())) {
      // A thread timer gets an id of its own unless it replaces one of the caller's.
      std::lock_guard<std::mutex> ids(g_idLock);
      id = ++g_nextThreadTimerId;
      existing = timers.end();
    }
    Timer timer{hwnd, id, elapseMs, proc, NowMs() + elapseMs};
    if (existing != timers.end())
      *existing = timer;
    else
      timers.push_back(timer);
    result = hwnd ? (id ? id : 1) : id;
  }
  queue->Wake();
  return result;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto queue = TimerQueue(hwnd);
  if (!queue) return FALSE;
  std::lock_guard<std::mutex> guard(queue->lock);
  auto& timers = queue->timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}
