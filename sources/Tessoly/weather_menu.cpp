/*
 * Serves the shell container's "Weather" menu: the module creates a CWeatherMenu, and the menu
 * answers the shell's questions about the current favourite city and carries out its commands.
 * CurrentMenuFavorite reads the favourites and settings at most every two seconds. LoadForecast
 * rebuilds the object's day table from the stored forecast, and the day and part getters read that
 * table, so they fail until a load succeeds. Each day's value is read from a fresh WeatherInfo
 * that merges the day's four parts.
 */
#include "weather_menu.h"

#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "component/program_links.h"
#include "config/client_config.h"
#include "binding/stored_forecast.h"
#include "today_globals.h"

#include <new>
#include <string_view>

namespace {

// Minimum age, in GetTickCount milliseconds, before the favourites and settings are read again.
constexpr DWORD kReloadAfterMs = 2000;
// The parts in each day of the table; part indexes must be below this.
constexpr int kDayParts = 4;
// GetValue's types.
enum : INT32 { VALUE_CONDITION = 0, VALUE_DAY_TEMPERATURE = 1, VALUE_NIGHT_TEMPERATURE = 2 };

// Depth first below `first` and its siblings: first child, its descendants, next sibling.
HWND FindWindowOfClass(HWND first, std::u16string_view className) {
  // Walks the siblings, descending into each one's children before it moves to the next sibling.
  for (HWND window = first; window; window = GetWindow(window, GW_HWNDNEXT)) {
    WCHAR name[MAX_PATH + 1] = {};
    GetClassNameW(window, name, MAX_PATH);
    if (className == name) return window;
    if (HWND found = FindWindowOfClass(GetWindow(window, GW_CHILD), className)) return found;
  }
  return nullptr;
}

}  // namespace

CFavoriteCity* CurrentMenuFavorite() {
  static bool loaded = false;
  static DWORD loadedAt = 0;
  // The service is bound at the first use only: afterwards the component's own notices unload
  // and load it again, and a reading of the favourites must not undo an unload.
  if (!loaded) BindTodayClient();
  // The unsigned subtraction still gives the elapsed time after GetTickCount wraps around.
  if (!loaded || GetTickCount() - loadedAt > kReloadAfterMs) {
    GetFavoritesList().Load();
    GetClientConfig().Load();
    loaded = true;
    loadedAt = GetTickCount();
  }
  const int index = static_cast<int>(GetClientConfig().m_dwCurrentCityIndex);
  // A stored index too large for int turns negative when cast and is refused here like any index
  // past the list's end.
  if (index < 0 || index >= GetFavoritesList().GetCount()) return nullptr;
  return GetFavoritesList().GetAt(index);
}

HRESULT CWeatherMenuModule::CreateMenuObject(LPCWSTR menuName, REFIID iid, void** object) {
  // Any other menu name gets 1 and no object, with *object left untouched.
  if (!menuName || _wcsicmp(menuName, u"Weather") != 0) return 1;
  if (!object) return E_FAIL;
  auto* menu = new (std::nothrow) CWeatherMenu;
  if (!menu) return E_FAIL;
  IMenuObject* face = menu;
  // The count starts at 0: AddRef makes it 1, a successful QueryInterface makes it 2, and the
  // Release below leaves the caller's one reference.
  face->AddRef();
  const HRESULT result = face->QueryInterface(iid, object);
  face->Release();  // the object goes here when the shell asked for a face it does not have
  return result;
}

HRESULT MakeMenuModule(IMenuModule** module) {
  if (!module) return E_FAIL;
  auto* made = new (std::nothrow) CWeatherMenuModule;
  *module = made;
  if (!made) return E_FAIL;
  made->AddRef();
  return 0;
}

CWeatherMenu::~CWeatherMenu() = default;

HRESULT CWeatherMenu::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  if (qor::com::AnyIid<IID_IUnknown, IID_IMenuObject>(iid)) {
    *object = static_cast<IMenuObject*>(this);
  } else if (qor::com::SameIid(iid, IID_IWeatherMenuData)) {
    *object = static_cast<IWeatherMenuData*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Each face handed out carries a reference of its own, counted on the shared counter.
  AddRef();
  return S_OK;
}

ULONG CWeatherMenu::AddRef() { return static_cast<ULONG>(++m_references); }

ULONG CWeatherMenu::Release() {
  const LONG count = --m_references;
  if (count > 0) return static_cast<ULONG>(count);
  // Both faces share the counter, so the object is deleted once, when the last reference from
  // either face goes.
  delete this;
  return 0;
}

HRESULT CWeatherMenu::GetDataInterface(REFIID iid, void** object) {
  if (!object) return E_FAIL;
  // Any other interface gets 1, and *object is left as it was.
  if (!qor::com::SameIid(iid, IID_IWeatherMenuData)) return 1;
  *object = static_cast<IWeatherMenuData*>(this);
  AddRef();
  return 0;
}

HRESULT CWeatherMenu::ShowOnTodayScreen() {
  const HWND desktop = GetDesktopWindow();
  if (HWND container = FindWindowOfClass(GetWindow(desktop, GW_CHILD), TODAY_CONTAINER_CLASS)) {
    static const WCHAR kItem[] = u"\"QOR Weather\"";
    COPYDATASTRUCT data{};
    data.dwData = TODAY_CONTAINER_SHOW_ITEM;
    // The length includes the terminating null, so the container receives the whole quoted name.
    data.cbData = sizeof(kItem);
    data.lpData = const_cast<WCHAR*>(kItem);
    // A container that stopped answering does not hold the shell's thread for long.
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(container, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000, &answer);
  }
  // Runs whether or not a container was found, and the method always reports success.
  SetForegroundWindow(desktop);
  return 0;
}

HRESULT CWeatherMenu::GetValue(INT32 type, VARIANT* value) {
  if (!value) return E_FAIL;
  if (!CurrentMenuFavorite()) return 1;
  // Each call reloads the forecast and rebuilds the object's table.
  if (LoadForecast() != 0) return 1;
  IWeatherInfo* info = MergedDay(0);
  if (!info) return 1;
  INT32 result = 0, night = 0, day = 0;
  bool present = false;
  switch (type) {
    case VALUE_CONDITION: present = info->GetValue(TODAY_KIND_SKY, GetClientConfig().m_dwUnits, &result) != 0; break;
    case VALUE_DAY_TEMPERATURE:
    case VALUE_NIGHT_TEMPERATURE:
      present = GetNightDayValues(info, TODAY_KIND_TEMPERATURE, GetClientConfig().m_dwUnits, night, day);
      result = type == VALUE_DAY_TEMPERATURE ? day : night;
      break;
    default: info->Release(); return 1;
  }
  info->Release();
  value->vt = VT_INT;
  // A value the day lacks still succeeds, reported as 0, so the caller cannot tell it from a real
  // 0.
  value->intVal = present ? result : 0;
  return 0;
}

HRESULT CWeatherMenu::Refresh() {
  CFavoriteCity* city = CurrentMenuFavorite();
  if (!city) return E_FAIL;
  // The item's own binding to the service: the requests are the item's too.
  if (FAILED(BindTodayClient()) || !GetWeatherGlobals().GetWeatherServer()) return E_FAIL;
  // Returns 1 when UpdateWeather reports failure, and 0 when it succeeds.
  return city->UpdateWeather(FALSE) ? 1 : 0;
}

HRESULT CWeatherMenu::Options() { return LaunchOptionsProgram() ? 0 : E_FAIL; }

HRESULT CWeatherMenu::Open() {
  // The main program opens on the default city when there is a favourite, and on adding a city
  // when there is not.
  return LaunchMainProgram(CurrentMenuFavorite() ? u"DefaultCity" : u"AddCity") ? 0 : E_FAIL;
}

HRESULT CWeatherMenu::GetName(BSTR* name) {
  // A null out-pointer gets success with nothing written.
  if (!name) return 0;
  CFavoriteCity* city = CurrentMenuFavorite();
  if (!city) return 1;
  *name = SysAllocString(city->GetDisplayName());
  return 0;
}

HRESULT CWeatherMenu::LoadForecast() {
  // Cleared first, so a failed load leaves no older table for the getters to read.
  m_table.reset();
  CFavoriteCity* city = CurrentMenuFavorite();
  if (!city) return 1;
  const SOURCE_INFO* source = city->FindSource(0);
  IWeatherData* data = LoadStoredForecast(GetWeatherGlobals(), source ? source->RequestID : 0);
  if (!data) return 1;
  INT32 timeSet = 0;
  data->GetTime(&m_forecastTime, &timeSet);
  // A forecast without a time gives a zeroed SYSTEMTIME.
  if (!timeSet) m_forecastTime = SYSTEMTIME{};
  auto table = std::make_unique<DayTable>();
  SYSTEMTIME local{};
  city->GetLocalTime(&local);
  // The days are laid out from the city's local time, not the device's.
  const bool any = BuildDayTable(GetWeatherGlobals(), local, *table, data);
  data->Release();
  // A forecast that fills no day leaves the table empty, and the getters then fail.
  if (!any) return 1;
  m_table = std::move(table);
  return 0;
}

HRESULT CWeatherMenu::HasForecast() {
  if (!m_table) return 1;
  for (const CDayParts& day : *m_table)
    if (day.HasData()) return 0;
  return 1;
}

IWeatherInfo* CWeatherMenu::MergedDay(UINT day) const {
  if (!m_table || day >= static_cast<UINT>(kDayTableDays)) return nullptr;
  auto* info = GetWeatherGlobals().CreateObjectAs<IWeatherInfo>(u"WeatherInfo");
  if (!info) return nullptr;
  info->AddRef();
  (*m_table)[day].MergeToDay(info);
  return info;
}

HRESULT CWeatherMenu::GetDayCondition(UINT day, INT32* condition) {
  if (!condition || day >= static_cast<UINT>(kDayTableDays) || !m_table) return E_FAIL;
  IWeatherInfo* info = MergedDay(day);
  if (!info) return E_FAIL;
  // Sky conditions are read with units 0; temperatures use the configured units.
  const bool present = info->GetValue(TODAY_KIND_SKY, 0, condition) != 0;
  info->Release();
  return present ? 0 : 1;
}

HRESULT CWeatherMenu::GetDayTemperatures(UINT day, INT32* night, INT32* dayValue) {
  if (!night || !dayValue || day >= static_cast<UINT>(kDayTableDays) || !m_table) return E_FAIL;
  IWeatherInfo* info = MergedDay(day);
  if (!info) return E_FAIL;
  const bool present = GetNightDayValues(info, TODAY_KIND_TEMPERATURE, GetClientConfig().m_dwUnits, *night, *dayValue);
  info->Release();
  return present ? 0 : 1;
}

HRESULT CWeatherMenu::GetDayPartCondition(UINT day, UINT part, INT32* condition) {
  if (!condition || day >= static_cast<UINT>(kDayTableDays) || part >= static_cast<UINT>(kDayParts) || !m_table)
    return E_FAIL;
  // A part is read in place from the table, not merged into a new WeatherInfo.
  IWeatherInfo* info = (*m_table)[day].Part(static_cast<int>(part));
  return info && info->GetValue(TODAY_KIND_SKY, 0, condition) ? 0 : 1;
}

HRESULT CWeatherMenu::GetDayPartTemperatures(UINT day, UINT part, INT32* night, INT32* dayValue) {
  if (!night || !dayValue || day >= static_cast<UINT>(kDayTableDays) || part >= static_cast<UINT>(kDayParts) || !m_table)
    return E_FAIL;
  IWeatherInfo* info = (*m_table)[day].Part(static_cast<int>(part));
  return info && GetNightDayValues(info, TODAY_KIND_TEMPERATURE, GetClientConfig().m_dwUnits, *night, *dayValue) ? 0 : 1;
}

HRESULT CWeatherMenu::GetForecastTime(SYSTEMTIME* time) {
  // A missing table is checked first, so it returns 1 even when time is null.
  if (!m_table) return 1;
  if (!time) return E_FAIL;
  *time = m_forecastTime;
  return 0;
}
