/*
 * Groups forecast periods into days of four quarters. Empty period objects come from a maker that
 * can be replaced. CDayParts places the periods of one date. GroupForecastByDay first counts each
 * day's hourly and whole-day periods, then keeps only one sort per day. MergeToDay folds a day
 * into one summary.
 */
#include "forecast/day_parts.h"

#include "binding/weather_globals.h"
#include "time/date_compare.h"
#include "time/time_helpers.h"

#include <utility>

namespace {

WeatherInfoMaker& Maker() {
  static WeatherInfoMaker maker;
  return maker;
}

enum : int { KIND_CONDITION = 1 };

// A whole-day summary shows day pictures: night codes 17-20 are 2-5, 21-30 are 7-16.
int DayCondition(int code) {
  // Example: night code 18 becomes 3 and 25 becomes 11; codes outside 17-30 pass unchanged.
  if (code >= 17 && code <= 20) return code - 15;
  if (code >= 21 && code <= 30) return code - 14;
  return code;
}

}  // namespace

void SetWeatherInfoMaker(WeatherInfoMaker maker) { Maker() = std::move(maker); }

CComPtr<IWeatherInfo> MakeWeatherInfo() {
  if (Maker()) return CComPtr<IWeatherInfo>(Maker()());
  return CComPtr<IWeatherInfo>(GetWeatherGlobals().CreateObjectAs<IWeatherInfo>(u"WeatherInfo"));
}

bool CDayParts::Reset(const SYSTEMTIME& date) {
  // The count is cleared first; if Reset fails, the quarters made before the failure stay.
  m_count = 0;
  for (auto& quarter : m_quarters) {
    quarter = MakeWeatherInfo();
    if (!quarter) return false;
    quarter->SetDate(&date);
  }
  return true;
}

bool CDayParts::GetDate(SYSTEMTIME* date) const {
  if (m_count == 0 || !date) return false;
  for (const auto& quarter : m_quarters) {
    if (quarter && !quarter->IsEmpty()) {
      quarter->GetDate(date);
      return true;
    }
  }
  return false;
}

void CDayParts::Recount() {
  m_count = 0;
  for (const auto& quarter : m_quarters)
    if (quarter && !quarter->IsEmpty()) ++m_count;
}

bool CDayParts::Add(IWeatherInfo* period) {
  if (!period || period->IsEmpty()) return false;
  SYSTEMTIME own{}, date{};
  period->GetDate(&date);
  // The date is checked only once the day holds data; an empty day takes the first period's date.
  if (GetDate(&own) && CompareDates(own, date) != 0) return false;
  const int hour = period->GetHour();
  if (hour >= 24) return false;
  // A whole-day period replaces quarter 0, and new empty quarters replace the others, so hourly
  // data added before is dropped.
  if (hour < 0) {
    m_quarters[0] = CComPtr<IWeatherInfo>(period);
    for (int q = 1; q < DAY_QUARTERS; ++q) {
      m_quarters[q] = MakeWeatherInfo();
      if (m_quarters[q]) m_quarters[q]->SetDate(&date);
    }
  } else {
    // Example: hour 14 gives quarter 2, and the period is merged with hour 6 * 2 + 3 = 15.
    const int q = hour / 6;
    // A whole-day period still in quarter 0 is dropped once an hourly period arrives.
    if (m_quarters[0] && !m_quarters[0]->IsEmpty() && m_quarters[0]->GetHour() < 0) {
      m_quarters[0] = MakeWeatherInfo();
      if (m_quarters[0]) m_quarters[0]->SetDate(&date);
    }
    if (!m_quarters[q]) {
      m_quarters[q] = MakeWeatherInfo();
      if (!m_quarters[q]) return false;
      m_quarters[q]->SetDate(&date);
    }
    period->Merge(m_quarters[q].Get(), 6 * q + 3);
  }
  Recount();
  return true;
}

bool CDayParts::MergeToDay(IWeatherInfo* target) const {
  if (!target) return false;
  for (const auto& quarter : m_quarters)
    if (quarter && !quarter->IsEmpty()) quarter->Merge(target, 15);
  INT32 code = 0;
  if (target->GetValue(KIND_CONDITION, target->GetUnits(), &code)) {
    const int day = DayCondition(code);
    if (day != code) target->SetValue(KIND_CONDITION, day, 0);
  }
  return true;
}

bool GroupForecastByDay(const SYSTEMTIME& start, CDayParts (&days)[FORECAST_DAYS], IWeatherData* forecast) {
  SYSTEMTIME dayStart = start;
  dayStart.wHour = dayStart.wMinute = dayStart.wSecond = dayStart.wMilliseconds = 0;
  SYSTEMTIME date = dayStart;
  for (auto& day : days) {
    // Every day is reset before the null check, so callers get ten emptied days even without a
    // forecast.
    day = CDayParts();
    day.Reset(date);
    SystemTimeAddMs(&date, 86400000LL);
  }
  if (!forecast) return false;

  const int count = forecast->GetCount();
  auto dayIndexOf = [&](IWeatherInfo* period) {
    SYSTEMTIME when{};
    period->GetDate(&when);
    const LONGLONG offset = SystemTimeDiffMs(when, dayStart);
    if (offset < 0) return -1;
    // Rounds to the nearest day: a period 129600 s after the start's midnight gives (129600 +
    // 43200) / 86400 = 2.
    const LONGLONG index = (offset / 1000 + 43200) / 86400;
    return index < FORECAST_DAYS ? static_cast<int>(index) : -1;
  };
  int hourly[FORECAST_DAYS] = {};
  bool wholeDay[FORECAST_DAYS] = {};
  for (int i = 0; i < count; ++i) {
    IWeatherInfo* period = forecast->GetItem(i);
    if (!period || period->IsEmpty()) continue;
    const int index = dayIndexOf(period);
    if (index < 0) continue;
    if (period->GetHour() < 0)
      wholeDay[index] = true;
    else
      ++hourly[index];
  }
  bool any = false;
  for (int i = 0; i < count; ++i) {
    IWeatherInfo* period = forecast->GetItem(i);
    if (!period || period->IsEmpty()) continue;
    const int index = dayIndexOf(period);
    if (index < 0) continue;
    // Example: two hourly periods and a whole-day one keep the hourly ones; one hourly period and
    // a whole-day one keep the whole-day one; hourly periods alone are kept.
    const bool keep = period->GetHour() < 0 ? hourly[index] < 2 : (hourly[index] >= 2 || !wholeDay[index]);
    if (keep && days[index].Add(period)) any = true;
  }
  return any;
}

bool GetValueRange(IWeatherInfo* info, int kind, UINT32 units, int* low, int* high) {
  if (!info || !low || !high) return false;
  INT32 day = 0, night = 0;
  const bool hasDay = info->GetLowValue(kind, units, &day);
  // The day value comes from GetLowValue and the night value from GetHighValue; either one alone
  // fills both outputs.
  const bool hasNight = info->GetHighValue(kind, units, &night);
  if (!hasDay && !hasNight) return false;
  *low = hasDay ? day : night;
  *high = hasNight ? night : day;
  return true;
}

LPCWSTR TemperatureUnitName(UINT32 units) {
  switch (units & 0xF) {
    case 0: return u"\u00B0C";
    case 1: return u"\u00B0F";
    case 2: return u"K";
    default: return u"";
  }
}
