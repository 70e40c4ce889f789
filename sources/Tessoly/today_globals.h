// What the Today item shares across its view, its window and the service's thread: the item's
// binding to the weather service as client "Tessoly", the mutex that keeps the stored forecasts
// still while the item paints, the current view, and starting the suite's programs.
#pragma once

#include <win/cstring.h>
#include <windows.h>

#include <vector>

class CTodayView;
class CFavoriteCity;

#define TODAY_CLIENT_NAME u"Tessoly"
#define TODAY_UPDATE_MUTEX u"TessolyWeatherUpdate"
#define TODAY_UPDATED_MESSAGE u"TODAY_UPDATED{9620A364-953C-4B31-B593-9717F4B91603}"
#define NIMBRA_WINDOW_CLASS u"NIMBRA{4BCD6222-5D26-420d-98BB-D4E5EFDA7B9A}"
// The view's private message: reload (wParam bit 0: favourites changed) and repaint.
#define WM_TODAY_RELOAD (WM_USER + 5)

// Holds the named mutex for its scope.
class CTodayUpdateLock {
 public:
  CTodayUpdateLock();
  ~CTodayUpdateLock();
  CTodayUpdateLock(const CTodayUpdateLock&) = delete;
  CTodayUpdateLock& operator=(const CTodayUpdateLock&) = delete;

 private:
  HANDLE m_mutex;
};

// Makes the process's binding to the service the item's: client "Tessoly" with the item's sink.
// Called before anything of the process first uses the binding.
void UseTodayClientIdentity();
// Binds the service library and attaches the item's sink; S_OK once attached.
HRESULT BindTodayClient();
bool IsTodayClientAttached();

// The view's facts that the sink reads on the service's thread, written under the mutex.
struct TODAY_SINK_STATE {
  HWND window = nullptr;
  bool multiline = false;
  std::vector<DWORD> currentCityRequests;  // the current city's chosen request
  bool downloading = false;
};
// Only under CTodayUpdateLock.
TODAY_SINK_STATE& GetSinkState();

// AppPath + "Nimbra.exe" with the command line; false when the program folder is unknown or
// the start failed.
bool LaunchMainProgram(LPCWSTR commandLine);
// "Select <city id> <day>" to the main program; false without a city.
bool ShowDetailedWeather(int day, const CFavoriteCity* city);
// Posts TODAY_UPDATED to every window.
void BroadcastTodayUpdated();
// Posts 0x46A (wParam) to the weather program's window when it runs.
void NotifyMainProgram(WPARAM wParam);
