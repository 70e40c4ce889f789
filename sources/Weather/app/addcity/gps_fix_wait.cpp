/*
 * Every wait shares one process-wide relay, which holds a single target window and the latest fix
 * under a mutex. Start points the relay at the window, opens and advises the reader, and starts
 * the timer and the wait cursor. The reader's thread stores a fix and posts WM_ADDCITY_GPS_FIX. On
 * that message TakeFix hands the fix over only while the relay still targets the same window.
 * Finish then stops the timer, detaches the relay and posts WM_ADDCITY_GPS_DONE so the handler
 * restores the arrow cursor.
 */
#include "addcity/gps_fix_wait.h"

#include "addcity/add_city_frame.h"
#include "addcity/add_city_ids.h"
#include "gps/gps_reader.h"
#include "localizer/localizer.h"

#include <atomic>
#include <mutex>

namespace {

// The reader keeps the sinks it calls for the whole process; this one outlives every window.
class CFixRelay : public CGpsAdviseSink {
 public:
  void Target(HWND window) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_window = window;
    // Clearing the flag drops a fix held for an earlier target, so a new target never receives a
    // stale position.
    m_hasFix = false;
  }
  void OnGpsPosition(const GPS_POSITION& position) override {
    const DWORD needed = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE;
    // A position lacking either coordinate is ignored and the wait goes on.
    if ((position.dwValidFields & needed) != needed) return;
    HWND window;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      // After Finish or Cancel has cleared the target, late positions are dropped and nothing is
      // posted.
      if (!m_window) return;
      window = m_window;
      m_latitude = position.dblLatitude;
      m_longitude = position.dblLongitude;
      m_hasFix = true;
    }
    // Posted outside the lock. Several positions may post several messages, but only the first
    // Take succeeds because it clears the target.
    PostMessageW(window, WM_ADDCITY_GPS_FIX, 0, 0);
  }
  bool Take(HWND window, double* latitude, double* longitude) {
    std::lock_guard<std::mutex> guard(m_lock);
    // A message left from a wait for another window, or a second message after the fix was taken,
    // yields false.
    if (m_window != window || !m_hasFix) return false;
    *latitude = m_latitude;
    *longitude = m_longitude;
    m_window = nullptr;
    m_hasFix = false;
    return true;
  }

 private:
  std::mutex m_lock;
  HWND m_window = nullptr;
  bool m_hasFix = false;
  double m_latitude = 0;
  double m_longitude = 0;
};

CFixRelay& Relay() {
  static CFixRelay* relay = new CFixRelay;  // never freed: the reader may call it at any time
  return *relay;
}

}  // namespace

void CGpsFixWait::Start(HWND window) {
  if (!window) return;
  m_window = window;
  Relay().Target(window);
  GpsOpen();
  GetGpsManager().Advise(&Relay());
  SetTimer(window, GPS_WAIT_TIMER, GPS_WAIT_MS, nullptr);
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

void CGpsFixWait::Finish() {
  if (!m_window) return;
  KillTimer(m_window, GPS_WAIT_TIMER);
  Relay().Target(nullptr);
  GetGpsManager().Unadvise(&Relay());
  PostMessageW(m_window, WM_ADDCITY_GPS_DONE, 0, 0);
  m_window = nullptr;
}

bool CGpsFixWait::TakeFix(double* latitude, double* longitude) {
  // The wait ends here only when a fix was actually handed over.
  if (!m_window || !Relay().Take(m_window, latitude, longitude)) return false;
  Finish();
  return true;
}

void CGpsFixWait::TimedOut() {
  if (!m_window) return;
  HWND window = m_window;
  Finish();
  // The window is saved first because Finish clears m_window; the panel goes down before the
  // message box shows.
  RaiseInputPanel(window, false);
  ShowExclamation(nullptr, LoadLocalizedString(IDS_CONNECTION_TO_GPS_FAILED));
}

void CGpsFixWait::Cancel() {
  if (!m_window) return;
  KillTimer(m_window, GPS_WAIT_TIMER);
  Relay().Target(nullptr);
  GetGpsManager().Unadvise(&Relay());
  m_window = nullptr;
  // Cancel posts no done message, so it restores the arrow cursor itself.
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}
