/*
 * Puts incoming forecasts into the component's WeatherStorage under one process-wide recursive
 * mutex. It forwards forecasts and notices to the main window as posted WM_COMMAND messages. The
 * window handle and the arrival stamp are atomics, because they are set and read on different
 * threads.
 */
#include "component/weather_client.h"

#include "component/qor_component.h"
#include "interfaces/IWeatherStorage.h"

#include <win/kernel.h>

namespace {
std::recursive_mutex& StorageMutex() {
  // Built on first use and shared by every CWeatherStorageLock; being recursive, it can be taken
  // again by a thread that already holds it.
  static std::recursive_mutex mutex;
  return mutex;
}
}  // namespace

CWeatherStorageLock::CWeatherStorageLock() : m_guard(StorageMutex()) {}

CWeatherClient::CWeatherClient(CQorComponent* component, HWND mainWindow)
    : m_component(component), m_mainWindow(mainWindow), m_dataStamp(0) {}

HRESULT CWeatherClient::OnWeatherStored(IWeatherData* data) {
  // The storage is the library's singleton: the pointer carries no reference of ours.
  IWeatherStorage* storage = m_component ? m_component->CreateObjectAs<IWeatherStorage>(u"WeatherStorage") : nullptr;
  if (storage && data) {
    CWeatherStorageLock lock;
    storage->PutWeatherData(data);
  }
  // The arrival is stamped even when there is no storage or no data.
  m_dataStamp.store(GetTickCount());
  HWND window = m_mainWindow.load();
  // Posting, rather than sending, means the proxy thread never waits for the window thread.
  if (data && window && IsWindow(window))
    PostMessageW(window, WM_COMMAND, WEATHER_COMMAND_DATA_STORED, static_cast<LPARAM>(data->GetRequestId()));
  return S_OK;
}

HRESULT CWeatherClient::OnWeatherChanged(INT32 notice) {
  HWND window = m_mainWindow.load();
  if (window && IsWindow(window)) PostMessageW(window, WM_COMMAND, WEATHER_COMMAND_WEATHER_CHANGED, static_cast<LPARAM>(notice));
  return S_OK;
}
