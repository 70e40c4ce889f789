/*
 * Runs many timers over one hidden window: SetTimer records each id with its callback in m_timers
 * and arms a system timer on that window, and TimerProc maps a firing id back to its callback. The
 * first manager built claims the global pointer that TimerProc and Existing read.
 */
#include "window/timers_manager.h"

#include <atomic>
#include <vector>

namespace {

std::atomic<CTimersManager*> g_manager{nullptr};

}  // namespace

ITimerCallback::~ITimerCallback() {
  // Existing rather than GetTimersManager, so destroying a callback never creates a manager, for
  // example once it is gone at exit.
  if (CTimersManager* manager = CTimersManager::Existing()) manager->KillTimers(this);
}

CTimersManager::CTimersManager()
    : m_window(nullptr), m_lastId(100), m_suppress(0), m_class(u"QorTimer", DefWindowProcW, nullptr) {
  m_window = CreateWindowExW(0, m_class.GetName(), u"", 0, -1, -1, 1, 1, nullptr, nullptr, m_class.GetInstance(),
                             nullptr);
  CTimersManager* none = nullptr;
  // Only the first manager becomes the global; a later one leaves it in place.
  g_manager.compare_exchange_strong(none, this);
}

CTimersManager::~CTimersManager() {
  CTimersManager* self = this;
  // Clears the global only while it still points at this manager.
  g_manager.compare_exchange_strong(self, nullptr);
  if (m_window) DestroyWindow(m_window);
  m_window = nullptr;
  m_timers.RemoveAll();
}

CTimersManager* CTimersManager::Existing() { return g_manager.load(); }

UINT CTimersManager::SetTimer(UINT interval, ITimerCallback* callback) {
  if (!m_window || interval == 0 || !callback) return 0;
  UINT id = m_lastId + 1;
  m_lastId = id;
  m_timers.SetAt(id, TIMER_INFO{interval, callback});
  ::SetTimer(m_window, id, interval, TimerProc);
  return id;
}

BOOL CTimersManager::KillTimer(UINT id) {
  if (!m_window || id == 0) return FALSE;
  TIMER_INFO info;
  if (!m_timers.Lookup(id, info)) return FALSE;
  ::KillTimer(m_window, id);
  m_timers.RemoveKey(id);
  // With 101 and 102 issued, killing 102 brings m_lastId back to 101, so the next SetTimer returns
  // 102 again.
  if (id == m_lastId) --m_lastId;
  return TRUE;
}

void CTimersManager::KillTimers(ITimerCallback* callback) {
  // Ids are gathered first so that KillTimer does not change the map while the cursor walks it.
  std::vector<UINT> ids;
  DWORD cursor = m_timers.GetStartPosition();
  UINT id;
  TIMER_INFO info;
  while (m_timers.GetNext(cursor, id, info))
    if (info.callback == callback) ids.push_back(id);
  for (UINT each : ids) KillTimer(each);
}

void CALLBACK CTimersManager::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  CTimersManager* manager = Existing();
  // A system timer procedure gets no context, so the manager comes from the global; an id no
  // longer in the map is ignored.
  if (!manager || manager->m_suppress) return;
  TIMER_INFO info;
  if (manager->m_timers.Lookup(static_cast<UINT>(id), info) && info.callback)
    info.callback->OnTimer(static_cast<UINT>(id));
}

CTimersManager& GetTimersManager() {
  static CTimersManager manager;
  return manager;
}
