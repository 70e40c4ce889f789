// The weather menu's data face: the shell container's questions about the current favourite
// city (its name, its ten days and their parts, the forecast's time) and the menu's commands.
// Results: 0 done, 1 no data, E_FAIL for bad arguments or missing objects. Slot order is fixed:
// the shell calls it by slot.
#pragma once

#include <windows.h>

// {2A68428D-253A-4E74-8E10-D74593B7E0E6}
inline constexpr IID IID_IWeatherMenuData = {
    0x2A68428D, 0x253A, 0x4E74, {0x8E, 0x10, 0xD7, 0x45, 0x93, 0xB7, 0xE0, 0xE6}};

struct IWeatherMenuData : public IUnknown {
  // Has the service fetch the city again: 1 when a request was accepted, 0 when none was.
  virtual HRESULT Refresh() = 0;                                                               // 3
  virtual HRESULT Options() = 0;                                                               // 4
  virtual HRESULT Open() = 0;                                                                  // 5
  // A request of the shell that the menu leaves unserved; the argument is not used.
  virtual HRESULT ShellDataRequest(void* argument) = 0;                                        // 6
  // A new BSTR the caller frees.
  virtual HRESULT GetName(BSTR* name) = 0;                                                     // 7
  virtual HRESULT LoadForecast() = 0;                                                          // 8
  // 0 when any part of the ten days holds data.
  virtual HRESULT HasForecast() = 0;                                                           // 9
  virtual HRESULT GetDayCondition(UINT day, INT32* condition) = 0;                             // 10
  virtual HRESULT GetDayTemperatures(UINT day, INT32* night, INT32* dayValue) = 0;             // 11
  virtual HRESULT GetDayPartCondition(UINT day, UINT part, INT32* condition) = 0;              // 12
  virtual HRESULT GetDayPartTemperatures(UINT day, UINT part, INT32* night, INT32* dayValue) = 0;  // 13
  virtual HRESULT GetForecastTime(SYSTEMTIME* time) = 0;                                       // 14

 protected:
  ~IWeatherMenuData() = default;
};
