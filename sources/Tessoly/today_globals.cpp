#include "today_globals.h"

#include "binding/weather_globals.h"
#include "cities/favorite_city.h"
#include "config/client_config.h"
#include "interfaces/IWeatherStorage.h"

#include <win/kernel.h>

#include <algorithm>
#include <new>

namespace {

// The item's sink: every forecast goes into the process's storage; the view is told by a
// posted message only, so nothing is painted on the service's thread.
class CTodaySink : public CWeatherClient {
 public:
  using CWeatherClient::CWeatherClient;

  HRESULT OnWeatherStored(IWeatherData* data) override {
    CTodayUpdateLock lock;
    auto* storage = GetWeatherGlobals().CreateObjectAs<IWeatherStorage>(u"WeatherStorage");
    if (storage && data) {
      CWeatherStorageLock storageLock;
      storage->PutWeatherData(data);
    }
    const TODAY_SINK_STATE& state = GetSinkState();
    if (!data || !state.window) return S_OK;
    const DWORD request = static_cast<DWORD>(data->GetRequestId());
    const auto& current = state.currentCityRequests;
    if (state.multiline || std::find(current.begin(), current.end(), request) != current.end())
      PostMessageW(state.window, WM_TODAY_RELOAD, 0, 0);
    return S_OK;
  }

  HRESULT OnWeatherChanged(INT32 notice) override {
    CTodayUpdateLock lock;
    TODAY_SINK_STATE& state = GetSinkState();
    if (!state.window || (notice != 0 && notice != 1)) return S_OK;
    state.downloading = notice == 0;
    PostMessageW(state.window, WM_TODAY_RELOAD, 0, 0);
    return S_OK;
  }
};

TODAY_SINK_STATE g_sinkState;

// The named mutex is opened once and kept while the library is loaded: every render and every
// forecast takes it, and opening a named object costs far more than taking it.
class CTodayUpdateMutex {
 public:
  CTodayUpdateMutex() : m_handle(CreateMutexW(nullptr, FALSE, TODAY_UPDATE_MUTEX)) {}
  ~CTodayUpdateMutex() {
    if (m_handle) CloseHandle(m_handle);
  }
  CTodayUpdateMutex(const CTodayUpdateMutex&) = delete;
  CTodayUpdateMutex& operator=(const CTodayUpdateMutex&) = delete;
  HANDLE Handle() const { return m_handle; }

 private:
  HANDLE m_handle;
};

HANDLE TodayUpdateMutex() {
  static CTodayUpdateMutex mutex;
  return mutex.Handle();
}

}  // namespace

CTodayUpdateLock::CTodayUpdateLock() : m_mutex(TodayUpdateMutex()) {
  if (m_mutex) WaitForSingleObject(m_mutex, INFINITE);
}

CTodayUpdateLock::~CTodayUpdateLock() {
  if (m_mutex) ReleaseMutex(m_mutex);
}

TODAY_SINK_STATE& GetSinkState() { return g_sinkState; }

void UseTodayClientIdentity() {
  CWeatherGlobals::SetClientIdentity(TODAY_CLIENT_NAME, [](CWeatherGlobals& globals) -> CWeatherClient* {
    return new (std::nothrow) CTodaySink(&globals);
  });
}

HRESULT BindTodayClient() {
  UseTodayClientIdentity();
  CWeatherGlobals& globals = GetWeatherGlobals();
  if (globals.IsAttached()) return S_OK;
  return globals.Load();
}

bool IsTodayClientAttached() { return GetWeatherGlobals().IsAttached() != FALSE; }

bool LaunchMainProgram(LPCWSTR commandLine) {
  const CString folder = GetClientConfig().GetAppPath();
  if (folder.IsEmpty()) return false;
  const CString program = folder + u"Nimbra.exe";
  CString line(commandLine ? commandLine : u"");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program, line.IsEmpty() ? nullptr : line.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool ShowDetailedWeather(int day, const CFavoriteCity* city) {
  if (!city) return false;
  CString line;
  line.Format(u"Select %u %d", static_cast<unsigned>(city->id), day);
  LaunchMainProgram(line);
  return true;
}

void BroadcastTodayUpdated() {
  // Asked at each broadcast (which comes only when the item changed): the answer belongs to the
  // device, and a process's tests meet several.
  const UINT message = RegisterWindowMessageW(TODAY_UPDATED_MESSAGE);
  if (message) PostMessageW(HWND_BROADCAST, message, 0, 0);
}

void NotifyMainProgram(WPARAM wParam) {
  if (HWND window = FindWindowW(NIMBRA_WINDOW_CLASS, nullptr)) PostMessageW(window, 0x46A, wParam, 0);
}
