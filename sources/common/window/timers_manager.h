// Timers for objects without a window of their own. The process-wide manager owns one hidden
// window on the user-interface thread and multiplexes window timers over it; each timer calls
// back an ITimerCallback. An object implementing ITimerCallback loses its timers when it is
// destroyed, so no callback reaches a dead object.
#pragma once

#include "maps/scalar_map.h"
#include "window/unique_window_class.h"

#include <win/window.h>

class ITimerCallback {
 public:
  virtual void OnTimer(UINT id) = 0;
  // Kills every timer whose callback is this object.
  virtual ~ITimerCallback();
};

class CTimersManager {
 public:
  struct TIMER_INFO {
    UINT interval;              // milliseconds
    ITimerCallback* callback;   // not owned
  };

  CTimersManager();
  virtual ~CTimersManager();
  CTimersManager(const CTimersManager&) = delete;
  CTimersManager& operator=(const CTimersManager&) = delete;

  // A timer that repeats every `interval` ms until killed; 0 without window, for interval 0 or
  // without callback. Ids count up from 101; killing the newest lets its id be issued again.
  UINT SetTimer(UINT interval, ITimerCallback* callback);
  BOOL KillTimer(UINT id);
  void KillTimers(ITimerCallback* callback);

  HWND GetWindow() const { return m_window; }

  // The manager when it exists (it is never made here), for callers running at any time.
  static CTimersManager* Existing();

 private:
  static void CALLBACK TimerProc(HWND hwnd, UINT message, UINT_PTR id, DWORD time);

  HWND m_window;
  UINT m_lastId;
  BOOL m_suppress;
  CScalarMap<UINT, TIMER_INFO> m_timers;
  CUniqueWindowClass m_class;
};

// The singleton, made on first use (on the thread that runs the user interface's message
// loop, which then carries its timers) and destroyed at process exit.
CTimersManager& GetTimersManager();
