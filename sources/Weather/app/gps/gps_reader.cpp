/*
 * Runs a GPS reader. Open creates three auto-reset events and a thread, then opens the driver with
 * the first two events. The thread reads a position on each position event and ends on the stop
 * event. The fix state is an atomic byte; on the reader thread, sinks hear each position and each
 * change of that state.
 */
#include "gps/gps_reader.h"


namespace {

// The driver hands out a position at most this old.
constexpr DWORD kMaximumAgeMs = 2000;
// Without a position event for this long the fix counts as lost.
constexpr DWORD kFixTimeoutMs = 1500;
// A fix needs latitude, longitude and ellipsoid altitude all to be valid.
constexpr DWORD kFixFields = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE | GPS_VALID_ALTITUDE_WRT_ELLIPSOID;

}  // namespace

CGps& GetGpsManager() {
  static CGps gps;
  return gps;
}

BOOL GpsOpen() { return GetGpsManager().Open(); }
void GpsClose() { GetGpsManager().Close(); }

CGps::CGps() = default;

CGps::~CGps() {
  Close();
  if (m_hThread) CloseHandle(m_hThread);
}

BOOL CGps::Open() {
  if (m_hDriver) return TRUE;
  // The thread starts before the driver is opened, and it is stopped again if the driver fails to
  // open.
  if (!Start()) return FALSE;
  m_hDriver = GPSOpenDevice(m_hPositionEvent, m_hStateEvent, nullptr, 0);
  if (!m_hDriver) {
    Stop();
    return FALSE;
  }
  return TRUE;
}

void CGps::Close() {
  if (m_hDriver) {
    GPSCloseDevice(m_hDriver);
    m_hDriver = nullptr;
  }
  Stop();
}

BOOL CGps::Start() {
  m_hPositionEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_hStateEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_hStopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!m_hPositionEvent || !m_hStateEvent || !m_hStopEvent) {
    CloseEvents();
    return FALSE;
  }
  // If the thread can't be made, the events are closed and m_hThread stays null.
  m_hThread = CreateThread(nullptr, 0, &CGps::ThreadProc, this, 0, nullptr);
  if (!m_hThread) {
    CloseEvents();
    return FALSE;
  }
  return TRUE;
}

void CGps::CloseEvents() {
  for (HANDLE* event : {&m_hPositionEvent, &m_hStateEvent, &m_hStopEvent}) {
    if (*event) CloseHandle(*event);
    *event = nullptr;
  }
}

void CGps::Stop() {
  // The handle is kept until the thread has ended, so it can be waited on and closed here.
  if (m_hThread) {
    SetEvent(m_hStopEvent);
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
  }
  CloseEvents();
}

DWORD WINAPI CGps::ThreadProc(LPVOID self) { return static_cast<CGps*>(self)->ThreadLoop(); }

DWORD CGps::ThreadLoop() {
  const HANDLE events[] = {m_hPositionEvent, m_hStateEvent, m_hStopEvent};
  for (;;) {
    // A state event wakes the loop and restarts the wait without being handled; 1.5 s with no
    // event at all clears the fix.
    const DWORD result = WaitForMultipleObjects(3, events, FALSE, kFixTimeoutMs);
    if (result == WAIT_OBJECT_0) {
      ReadPosition();
    } else if (result == WAIT_OBJECT_0 + 2) {
      break;
    } else if (result == WAIT_TIMEOUT) {
      SetFix(0);
    }
  }
  return 0;
}

void CGps::ReadPosition() {
  GPS_POSITION position{};
  position.dwVersion = GPS_VERSION_1;
  position.dwSize = sizeof(position);
  if (GPSGetPosition(m_hDriver, &position, kMaximumAgeMs, 0) != ERROR_SUCCESS) {
    SetFix(0);
    return;
  }
  FirePosition(position);
  // A position that lacks any of the three fields leaves the fix unchanged rather than clearing
  // it.
  if ((position.dwValidFields & kFixFields) == kFixFields) SetFix(1);
}

void CGps::SetFix(BYTE fix) {
  // exchange swaps and compares in one step, so each change is told only once.
  if (m_fix.exchange(fix) == fix) return;
  for (CGpsAdviseSink* sink : m_sinks.Snapshot()) sink->OnGpsFix(fix);
}

void CGps::FirePosition(const GPS_POSITION& position) {
  for (CGpsAdviseSink* sink : m_sinks.Snapshot()) sink->OnGpsPosition(position);
}

void CGps::FireNotify(DWORD a, DWORD b, DWORD c) {
  for (CGpsAdviseSink* sink : m_sinks.Snapshot()) sink->OnGpsNotify(a, b, c);
}

void CGps::Advise(CGpsAdviseSink* sink) {
  if (!sink) return;
  m_sinks.Add(sink, false);
  // A new sink hears the current state here, since SetFix tells only changes.
  sink->OnGpsFix(m_fix.load());
}

void CGps::Unadvise(CGpsAdviseSink* sink) { m_sinks.Remove(sink); }
