#include "program/nimbra_module.h"

#include "addcity/add_city_sheet.h"
#include "binding/stored_forecast.h"
#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "config/app_path.h"
#include "config/client_config.h"
#include "handset/device_model.h"
#include "factories.h"
#include "globe_weather_layers.h"
#include "gps/gps_reader.h"
#include "localizer/localizer.h"
#include "screens/screen_openers.h"
#include "screens/screen_services.h"
#include "screens/weather_page_dialog.h"
#include "setup/setup_xml.h"
#include "time/trace.h"

#include <win/com.h>
#include <win/files.h>
#include <win/message_box.h>
#include <win/window.h>

#include <cstdlib>
#include <new>

using namespace XmlLayouts;

namespace {

HWND g_mainWindow = nullptr;

// A failure that ends the start or the run, carrying its code.
struct CQorException {
  HRESULT code;
};

const DWORD kModelKeepingOldFiles = 1704078;

}  // namespace

HWND GetMainWindow() { return g_mainWindow; }

CQorMenuModule::~CQorMenuModule() {
  m_window.reset();
  m_mainDialog = nullptr;
  m_manager = nullptr;
  m_database.Close();
}

HRESULT CQorMenuModule::Initialize() {
  try {
    // A missing service leaves the program unbound; adding a city says so. Nothing of the start
    // waits for the service's answer: the page is made from the forecasts it stored.
    CWeatherGlobals::BeginLoad();
    TraceTick(u"module: weather service library loaded");
    GetLocalizer().Load(GetClientConfig().GetAppPath() + u"Nimbra.txt");
    TraceTick(u"module: language file read");
    CoInitializeEx(nullptr, 0);
    const bool showsPage = LaunchShowsWeatherPage(m_request.mode);
    if (showsPage) {
      SetSkinFactory(new CUniformSkinFactoryImpl);
      SetPluginFactory(new CPluginFactoryImpl);
      SetEnvironmentFactory(new CEnviromentFactoryImpl);
      SetDialogScriptFactory(new CDialogScriptFactoryImpl);
      m_factoriesInstalled = true;
      RegisterScreens(true);
      TraceTick(u"module: factories and screens registered");
    }
    GetClientConfig().Load();
    if (showsPage) {
      GetFavoritesList().Load();
      TraceTick(u"module: settings and favourites read");
      // The service sends each forecast again once the program is attached, a round trip that
      // would first show the page empty; the forecasts it stored are drawn from the start.
      PutStoredForecasts(GetWeatherGlobals(), GetFavoritesList());
      TraceTick(u"module: stored forecasts put");
      XmlLayouts::CDialogManager* manager = nullptr;
      if (XmlLayouts::CreateDialogManager(&manager) != S_OK || !manager) throw CQorException{E_OUTOFMEMORY};
      m_manager = manager;
      manager->Release();  // the pointer holds its own reference
      const auto handler = CComPtr<IDialogManager>::Adopt(manager->GetHandler());
      m_mainDialog = new (std::nothrow) CWeatherPageDialog(handler.Get());
      if (!m_mainDialog) throw CQorException{E_OUTOFMEMORY};
      ScreenServices().providerLogos = &m_providerLogos;
      ScreenServices().currentWeather = &m_currentWeather;
      SetCacheFolders(true);
      ScreenServices().mainDialog = m_mainDialog.Get();
      if (m_request.mode == LAUNCH_NORMAL || m_request.mode == LAUNCH_DEFAULT_CITY) SelectStartCity();
      TraceTick(u"module: weather page made");
    }
    if (!m_database.Open()) {
      MessageBoxW(nullptr, u"Error opening main database!", u"QOR Weather", MB_ICONHAND);
      return S_OK;
    }
    TraceTick(u"module: cities database opened");
    std::srand(GetTickCount());
    return S_OK;
  } catch (const CQorException& e) {
    return e.code;
  } catch (...) {
    return E_FAIL;
  }
}

void CQorMenuModule::SetCacheFolders(bool enable) {
  // The weather-image cache first (when the globe made it), then the current-weather cache: both
  // follow a cache folder the options program moved.
  qor::globe::UseGlobeWeatherLayersFolder(GetClientConfig().GetSatelliteImagesDir());
  const CString folder = GetClientConfig().GetCacheDir() + u"CurrentWeather\\";
  m_currentWeather.Init(folder);
  m_currentWeather.Enable(enable ? TRUE : FALSE, folder);
}

void CQorMenuModule::SelectStartCity() {
  m_mainDialog->Select(static_cast<int>(GetClientConfig().m_dwCurrentCityIndex), -1);
  if (m_request.selectCityId >= 0) {
    const CFavoriteCity* city = GetFavoritesList().FindById(static_cast<DWORD>(m_request.selectCityId));
    if (city) m_mainDialog->Select(GetFavoritesList().IndexOf(city), m_request.selectCityId);
    m_request.selectCityId = -1;
  }
}

void CQorMenuModule::Run() {
  try {
    if (m_request.mode == LAUNCH_ADD_CITY) {
      GetFavoritesList().Load();
      AddCity();
      return;
    }
    if (GetFavoritesList().GetCount() == 0) AddCity();
    if (GetFavoritesList().GetCount() == 0) return;  // no city to show and none was added

    m_window.reset(new (std::nothrow) XmlLayouts::CWindowGuard<XmlLayouts::CLockScreenWindow>);
    if (!m_window) throw CQorException{E_OUTOFMEMORY};
    m_window->SetDialogManager(m_manager.Get(), m_mainDialog.Get());
    XmlLayouts::LOCK_SCREEN_APP app;
    app.launchMode = [this] { return static_cast<int>(m_request.mode); };
    app.favouriteCount = [] { return GetFavoritesList().GetCount(); };
    app.favouriteCityId = [](int index) {
      const CFavoriteCity* city = GetFavoritesList().GetAt(index);
      return city ? static_cast<int>(city->id) : -1;
    };
    app.defaultCity = [](int& index, int& cityId) {
      index = static_cast<int>(GetClientConfig().m_dwCurrentCityIndex);
      const CFavoriteCity* city = GetFavoritesList().GetAt(index);
      if (!city) return false;
      cityId = static_cast<int>(city->id);
      return true;
    };
    app.addCity = [this] {
      // Asked for by another program (the Today item's "Add City..."): cancelled, the person
      // goes back to the screen they came from, not to this program's page.
      const HWND before = GetForegroundWindow();
      if (!AddCity()) {
        DWORD owner = 0;
        if (before && IsWindow(before) && GetWindowThreadProcessId(before, &owner) && owner != GetCurrentProcessId())
          SetForegroundWindow(before);
        return;
      }
      m_mainDialog->Select(0, -1);  // the new city comes first
      m_manager->Refresh();
    };
    app.settingsSaved = [this] {
      // The settings stamp first: what was drawn from the old settings is made again.
      NoteSettingsSaved();
      GetClientConfig().Load();
      GetFavoritesList().Load();
      SetCacheFolders(true);
    };
    app.panelMode = [] { ScreenServices().panelMode = true; };
    m_window->SetApp(std::move(app));
    // The panel flag is the program's one: the page's commands ask it, the window shows by it.
    ScreenServices().panelMode = m_request.panel;
    m_window->SetPanelMode(m_request.panel);
    m_window->SetPendingSelect(m_request.selectCityId, m_request.selectDay);
    m_request.selectDay = -1;

    TraceTick(u"run: window prepared");
    if (!m_window->Create()) {
      const DWORD error = GetLastError();
      throw CQorException{static_cast<HRESULT>(error) <= 0 ? static_cast<HRESULT>(error) : HRESULT_FROM_WIN32(error)};
    }
    const HWND hwnd = m_window->GetHwnd();
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    g_mainWindow = hwnd;
    ScreenServices().mainWindow = hwnd;
    GetWeatherGlobals().SetMainWindow(hwnd);
    TraceTick(u"run: window created and shown");
    // Forecasts that arrived while the page was being made could not be announced to it.
    m_mainDialog->Reload();
    TraceTick(u"run: page reloaded");
    if (m_request.mode == LAUNCH_TRIPS) SendMessageW(hwnd, 0x825A, 0, 0);
    if (m_request.mode == LAUNCH_GAME)
      SendMessageW(hwnd, 0x8258, reinterpret_cast<WPARAM>(m_manager->GetHandler()), 0);

    MSG message;
    bool painted = false;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      const HACCEL keys = m_window->GetAccelerators();
      if (keys && TranslateAcceleratorW(hwnd, keys, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
      if (!painted && message.message == WM_PAINT && message.hwnd == hwnd) {
        painted = true;
        TraceTick(u"run: first page painted");
      }
    }
    g_mainWindow = nullptr;
    ScreenServices().mainWindow = nullptr;
    GetWeatherGlobals().SetMainWindow(nullptr);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    m_window.reset();
  } catch (const CQorException&) {
    g_mainWindow = nullptr;
  }
}

CFavoriteCity* CQorMenuModule::AddCity() { return AddCityThroughSheet(g_mainWindow); }

HRESULT CQorMenuModule::Terminate() {
  try {
    m_window.reset();
    ScreenServices() = SCREEN_SERVICES();
    m_currentWeather.Enable(FALSE, nullptr);
    m_mainDialog = nullptr;
    m_manager = nullptr;
    if (m_factoriesInstalled) {
      RegisterScreens(false);
      ClearSkinFactory();
      ClearPluginFactory();
      ClearEnvironmentFactory();
      ClearDialogScriptFactory();
      m_factoriesInstalled = false;
    }
    GpsClose();
    // The service's transport thread must be gone before the process's objects are torn down;
    // a registration the service still has not answered is not waited for.
    GetWeatherGlobals().UnloadAtEnd();
    CoUninitialize();
    return S_OK;
  } catch (const CQorException& e) {
    return e.code;
  } catch (...) {
    return E_FAIL;
  }
}

void RunConfigureTask() {
  GetClientConfig().Load();
  GetFavoritesList().Load();
  GetWeatherGlobals().Load();
  CCitiesDB database;
  database.Open();
  ApplySetupXml(&database);
  NotifyToday();  // the home-screen item shows the cities the set-up followed
  if (GetDeviceModel() != kModelKeepingOldFiles) {
    CString folder = GetAppPath();
    for (LPCWSTR name : {u"Sendal.dll", u"data\\Land.bmp", u"data\\LandL.bmp", u"data\\Port.bmp", u"data\\PortL.bmp"})
      DeleteFileW(folder + name);
  }
  database.Close();
  GetWeatherGlobals().Unload();
}

bool ForwardToRunningInstance(LPCWSTR commandLine) {
  const HWND window = FindWindowW(NIMBRA_WINDOW_CLASS, nullptr);
  if (!window) return false;
  if (!commandLine || !*commandLine) {
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
  }
  LPCWSTR line = commandLine ? commandLine : u"";
  COPYDATASTRUCT data{};
  data.dwData = 0;
  data.cbData = static_cast<DWORD>((wcslen(line) + 1) * sizeof(char16_t));
  data.lpData = const_cast<LPWSTR>(line);
  SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  return true;
}
