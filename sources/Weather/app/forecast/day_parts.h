// A forecast seen as days: each calendar day split into four quarters (night 0-5 h, morning
// 6-11 h, day 12-17 h, evening 18-23 h), ten days from a start date. The weather page, its rows,
// the lock-screen strip and the globe read forecasts this way.
#pragma once

#include "com/com_ptr.h"
#include "interfaces/IWeatherData.h"
#include "interfaces/IWeatherInfo.h"

#include <functional>

enum : int { FORECAST_DAYS = 10, DAY_QUARTERS = 4 };

// Makes the empty period objects a day is built from (the service's "WeatherInfo"); a test may
// put its own maker in place. Null when the service can't make one.
using WeatherInfoMaker = std::function<IWeatherInfo*()>;
void SetWeatherInfoMaker(WeatherInfoMaker maker);
CComPtr<IWeatherInfo> MakeWeatherInfo();

class CDayParts {
 public:
  CDayParts() = default;
  CDayParts(const CDayParts&) = default;
  CDayParts& operator=(const CDayParts&) = default;

  // Four new empty quarters dated `date`; false when a quarter could not be made.
  bool Reset(const SYSTEMTIME& date);
  // The date of the first quarter that holds data; false when none does.
  bool GetDate(SYSTEMTIME* date) const;
  void Recount();
  // Places one period: a whole-day period (hour -1) becomes quarter 0 and empties the others;
  // an hourly one is merged into its quarter. Periods of another date are refused.
  bool Add(IWeatherInfo* period);
  // Merges every present quarter into `target` and folds night condition codes into day ones.
  bool MergeToDay(IWeatherInfo* target) const;

  IWeatherInfo* Quarter(int index) const { return index >= 0 && index < DAY_QUARTERS ? m_quarters[index].Get() : nullptr; }
  int Count() const { return m_count; }

 private:
  CComPtr<IWeatherInfo> m_quarters[DAY_QUARTERS];
  int m_count = 0;
};

// Fills the ten days from `start`'s date; true when at least one period fell into them.
bool GroupForecastByDay(const SYSTEMTIME& start, CDayParts (&days)[FORECAST_DAYS], IWeatherData* forecast);

// The day (low list) and night (high list) values of a kind; one present is copied to the
// other. False for no info or when neither exists.
bool GetValueRange(IWeatherInfo* info, int kind, UINT32 units, int* low, int* high);

// The temperature unit's sign of the low four bits: "°C", "°F", "K", else "".
LPCWSTR TemperatureUnitName(UINT32 units);
