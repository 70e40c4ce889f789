// The shell container's weather menu: a module that makes the menu's object for the menu named
// "Weather", and the object, which answers the shell's questions about the current favourite
// city from the service's stored forecast (not through the item's view) and carries out the
// menu's commands.
#pragma once

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "day_table.h"
#include "interfaces/IMenuModule.h"
#include "interfaces/IMenuObject.h"
#include "interfaces/IWeatherMenuData.h"

#include <atomic>
#include <memory>

class CFavoriteCity;

#define TODAY_CONTAINER_CLASS u"QorLintara.TodayContainer"
// WM_COPYDATA's dwData that asks the shell container to show an item, named in the data.
#define TODAY_CONTAINER_SHOW_ITEM 4327

class CWeatherMenuModule : public CComRefCount<CComQueryInterface<IMenuModule, IID_IMenuModule>> {
 public:
  HRESULT ShellRequest3(void*) override { return 1; }
  HRESULT ShellRequest4(void*) override { return 0; }
  HRESULT ShellRequest5(void*) override { return 0; }
  HRESULT CreateMenuObject(LPCWSTR menuName, REFIID iid, void** object) override;
};

class CWeatherMenu final : public IMenuObject, public IWeatherMenuData {
 public:
  CWeatherMenu() = default;
  CWeatherMenu(const CWeatherMenu&) = delete;
  CWeatherMenu& operator=(const CWeatherMenu&) = delete;

  // Both faces share these: the object's one reference count.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetDataInterface(REFIID iid, void** object) override;
  HRESULT ShowOnTodayScreen() override;
  HRESULT GetValue(INT32 type, VARIANT* value) override;
  HRESULT ShellRequest6(void*) override { return 0; }

  HRESULT Refresh() override;
  HRESULT Options() override;
  HRESULT Open() override;
  HRESULT ShellDataRequest(void*) override { return 1; }
  HRESULT GetName(BSTR* name) override;
  HRESULT LoadForecast() override;
  HRESULT HasForecast() override;
  HRESULT GetDayCondition(UINT day, INT32* condition) override;
  HRESULT GetDayTemperatures(UINT day, INT32* night, INT32* dayValue) override;
  HRESULT GetDayPartCondition(UINT day, UINT part, INT32* condition) override;
  HRESULT GetDayPartTemperatures(UINT day, UINT part, INT32* night, INT32* dayValue) override;
  HRESULT GetForecastTime(SYSTEMTIME* time) override;

 protected:
  ~CWeatherMenu() override;

 private:
  // A new WeatherInfo with the day's four parts merged, referenced; null without one.
  IWeatherInfo* MergedDay(UINT day) const;

  std::atomic<LONG> m_references{0};
  std::unique_ptr<DayTable> m_table;
  SYSTEMTIME m_forecastTime{};
};

// The favourite at the settings' "Current City Index", the favourites and settings read again
// when they were last read more than two seconds ago; null when the index is outside the list.
CFavoriteCity* CurrentMenuFavorite();

// The export's work: a module with one reference, E_FAIL when none could be made.
HRESULT MakeMenuModule(IMenuModule** module);
