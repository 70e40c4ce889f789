// One wait for a GPS fix on behalf of a window: the reader is opened and listened to, a
// 60-second timer runs on the window and the wait cursor shows. The reader calls on its own
// thread; the fix is handed to the window's thread by a posted message, so no window is touched
// from the reader's thread and no window object can be called after it is gone.
#pragma once

#include "addcity/add_city_frame.h"
#include "addcity/add_city_ids.h"

#include <window_library/message_map.h>

#include <windows.h>

#define GPS_WAIT_TIMER 4250
#define GPS_WAIT_MS 60000

class CGpsFixWait {
 public:
  ~CGpsFixWait() { Cancel(); }

  // Opens the reader and waits for the window (again, when it already waits).
  void Start(HWND window);
  // On WM_ADDCITY_GPS_FIX: the latitude and longitude (degrees) of the fix that ended the wait;
  // false when the wait had ended already.
  bool TakeFix(double* latitude, double* longitude);
  // On the timer: ends the wait and says "Connection to GPS failed.".
  void TimedOut();
  // Ends a wait without a word.
  void Cancel();
  bool IsWaiting() const { return m_window != nullptr; }

 private:
  void Finish();
  HWND m_window = nullptr;
};

// The messages of a window that waits for a fix with the "Get location by GPS" button: the
// button starts the wait, a fix goes to T::OnFixTaken(latitude, longitude), the time-out says so.
template <class T>
class CGpsFixHandlers {
 public:
  BEGIN_MSG_MAP(CGpsFixHandlers)
    COMMAND_ID_HANDLER(IDC_GET_GPS_LOCATION, OnGetLocation)
    MESSAGE_HANDLER(WM_ADDCITY_GPS_FIX, OnFix)
    MESSAGE_HANDLER(WM_ADDCITY_GPS_DONE, OnGpsDone)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
  END_MSG_MAP()

 protected:
  CGpsFixWait m_wait;

 private:
  HWND Window() const { return static_cast<const T*>(this)->m_hWnd; }
  LRESULT OnGetLocation(WORD, WORD, HWND, BOOL&) {
    m_wait.Start(Window());
    return 0;
  }
  LRESULT OnFix(UINT, WPARAM, LPARAM, BOOL&) {
    double latitude = 0, longitude = 0;
    if (m_wait.TakeFix(&latitude, &longitude)) static_cast<T*>(this)->OnFixTaken(latitude, longitude);
    return 0;
  }
  LRESULT OnGpsDone(UINT, WPARAM, LPARAM, BOOL&) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return 0;
  }
  LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam != GPS_WAIT_TIMER) {
      handled = FALSE;
      return 0;
    }
    m_wait.TimedOut();
    return 0;
  }
};
