// The program's IWeatherClient: the sink that the weather service's forecasts and notices
// reach, on the thread of the server proxy's window. It touches no window state: it hands
// everything to the main window by posted WM_COMMAND messages.
#pragma once

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "interfaces/IWeatherClient.h"

#include <win/window.h>

#include <atomic>
#include <mutex>

class CQorComponent;

// WM_COMMAND identifiers posted to the main window; lParam carries the value.
enum : WPARAM { WEATHER_COMMAND_DATA_STORED = 103, WEATHER_COMMAND_WEATHER_CHANGED = 105 };

// Serialises the process's WeatherStorage, which has no lock of its own: forecasts are put on
// the service proxy's thread, which releases the forecast it replaces, while the screens take
// theirs (with a reference) on the window thread.
class CWeatherStorageLock {
 public:
  CWeatherStorageLock();
  CWeatherStorageLock(const CWeatherStorageLock&) = delete;
  CWeatherStorageLock& operator=(const CWeatherStorageLock&) = delete;

 private:
  std::lock_guard<std::recursive_mutex> m_guard;
};

class CWeatherClient : public CComRefCount<CComQueryInterface<IWeatherClient, IID_IWeatherClient>> {
 public:
  // component: where the process's WeatherStorage is made (may be null: nothing is stored).
  explicit CWeatherClient(CQorComponent* component = nullptr, HWND mainWindow = nullptr);

  HRESULT OnWeatherData(IWeatherData* data) override { return OnWeatherStored(data); }
  HRESULT OnNotice(INT32 notice) override { return OnWeatherChanged(notice); }

  // Puts the data into the process's storage, stamps the arrival and tells the main window
  // (WM_COMMAND 103, the request id) when it exists.
  virtual HRESULT OnWeatherStored(IWeatherData* data);
  // Tells the main window (WM_COMMAND 105, the notice) when it exists.
  virtual HRESULT OnWeatherChanged(INT32 notice);

  void SetMainWindow(HWND window) { m_mainWindow.store(window); }
  HWND GetMainWindow() const { return m_mainWindow.load(); }
  // GetTickCount of the last arrival; 0 before any.
  DWORD GetDataStamp() const { return m_dataStamp.load(); }

 private:
  CQorComponent* m_component;
  std::atomic<HWND> m_mainWindow;
  std::atomic<DWORD> m_dataStamp;
};
