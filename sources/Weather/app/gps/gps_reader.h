// The program's GPS reader: opens the GPS Intermediate Driver, waits for its events on a thread
// of its own and tells its subscribers each position and each change between fix and no fix.
// Subscribers are called on the reader thread; one that touches windows posts to them.
#pragma once

#include <win/gpsapi.h>
#include <win/kernel.h>

#include "program/subscribers.h"

#include <atomic>
#include <vector>

class CGpsAdviseSink {
 public:
  virtual ~CGpsAdviseSink() = default;
  virtual void OnGpsPosition(const GPS_POSITION&) {}
  virtual void OnGpsNotify(DWORD, DWORD, DWORD) {}
  virtual void OnGpsFix(BYTE) {}
};

class CGps {
 public:
  CGps();

  virtual DWORD ThreadLoop();
  virtual BOOL Start();
  virtual void CloseEvents();
  virtual void Stop();
  virtual ~CGps();
  // TRUE when the driver is open (also when it already was).
  virtual BOOL Open();
  virtual void Close();
  // Adds the sink and tells it the current fix state at once.
  virtual void Advise(CGpsAdviseSink* sink);
  // Removes every occurrence of the sink. Owners remove their sink after closing the reader,
  // or accept a call already under way.
  virtual void Unadvise(CGpsAdviseSink* sink);
  virtual void ReadPosition();
  virtual void FirePosition(const GPS_POSITION& position);
  virtual void FireNotify(DWORD a, DWORD b, DWORD c);
  virtual void SetFix(BYTE fix);

  BYTE GetFix() const { return m_fix.load(); }
  BOOL IsOpen() const { return m_hDriver != nullptr; }

 private:
  static DWORD WINAPI ThreadProc(LPVOID self);

  HANDLE m_hDriver = nullptr;
  HANDLE m_hPositionEvent = nullptr;
  HANDLE m_hStateEvent = nullptr;
  HANDLE m_hStopEvent = nullptr;
  HANDLE m_hThread = nullptr;
  std::atomic<BYTE> m_fix{0};
  CSubscribers<CGpsAdviseSink> m_sinks;
};

CGps& GetGpsManager();
BOOL GpsOpen();
void GpsClose();
