// The weather program's module: the city database, the host window, the main dialog and the
// dialog manager, built by Initialize for the start mode, run by Run and taken down by Terminate.
#pragma once

#include "program/launch_command.h"

#include "citydb/fast_db.h"
#include "com/com_ptr.h"
#include "dialog_manager.h"
#include "lock_screen_window.h"

#include <memory>

#include "screens/weather_page_dialog.h"
#include "sources/provider_logos_cache.h"
#include "caches/current_weather_cache.h"

// The program's single-instance mutex and its window class.
#define NIMBRA_LOCK_NAME u"NimbraLock"
#define NIMBRA_WINDOW_CLASS u"NIMBRA{4BCD6222-5D26-420d-98BB-D4E5EFDA7B9A}"

// The main window while the message loop runs; 0 otherwise.
HWND GetMainWindow();

class CFavoriteCity;

class CQorMenuModule {
 public:
  explicit CQorMenuModule(LAUNCH_REQUEST& request) : m_request(request) {}
  ~CQorMenuModule();
  CQorMenuModule(const CQorMenuModule&) = delete;
  CQorMenuModule& operator=(const CQorMenuModule&) = delete;

  // S_OK, or the failure that ends the start.
  HRESULT Initialize();
  void Run();
  HRESULT Terminate();
  // The Add City sheet over the main window (none before it exists); the new favourite or null.
  CFavoriteCity* AddCity();

 private:
  void SelectStartCity();
  // Turns the current-weather cache on or off in its folder below the settings' cache folder.
  void SetCacheFolders(bool enable);

  LAUNCH_REQUEST& m_request;
  CCitiesDB m_database;
  CWeatherProviderLogosCache m_providerLogos;
  CCurrentWeatherCache m_currentWeather;
  CRefPtr<XmlLayouts::CDialogManager> m_manager;
  CComPtr<CWeatherPageDialog> m_mainDialog;
  std::unique_ptr<XmlLayouts::CWindowGuard<XmlLayouts::CLockScreenWindow>> m_window;
  bool m_factoriesInstalled = false;
};

// The one-shot set-up for the installer: settings, favourites, the service binding, the city
// database and "Setup.xml"; then the files an earlier version left in the program folder go.
void RunConfigureTask();

// Called when another instance holds the lock: brings its window forward and hands it the
// command line (with its terminating zero). False when no window of the program was found.
bool ForwardToRunningInstance(LPCWSTR commandLine);
