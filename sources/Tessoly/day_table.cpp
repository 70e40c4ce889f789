/*
 * Sorts a city's forecast items into ten days of four six-hour parts. BuildDayTable gives each day
 * four fresh, dated weather objects, counts per day how many whole-day and hourly items the data
 * holds, then feeds only the items those counts keep to CDayParts::Add. Add merges an hourly item
 * into the part its hour falls in, or lets a whole-day item take part 0 and empty the rest; each
 * part is a reference its CDayParts owns and releases in Clear. MergeToDay later folds the four
 * parts into one target value.
 */
#include "day_table.h"

#include "component/qor_component.h"
#include "time/time_helpers.h"

namespace {

constexpr LONGLONG kDayMs = 86400000;

// A date whose time fields are all zero, built from the given date fields only.
SYSTEMTIME Midnight(const SYSTEMTIME& time) {
  SYSTEMTIME day{};
  day.wYear = time.wYear;
  day.wMonth = time.wMonth;
  day.wDay = time.wDay;
  SystemTimeAddMs(&day, 0);
  return day;
}

// FILETIME counts 100 ns units, so dividing by 10000 gives milliseconds; a time that can't be
// converted gives 0.
LONGLONG ToMs(const SYSTEMTIME& time) {
  FILETIME file{};
  if (!SystemTimeToFileTime(&time, &file)) return 0;
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime) / 10000;
}

bool SameDate(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

}  // namespace

// The extra AddRef is the reference the part array owns and Clear releases.
IWeatherInfo* CDayParts::Fresh(CQorComponent& component, const SYSTEMTIME& date) {
  auto* info = component.CreateObjectAs<IWeatherInfo>(u"WeatherInfo");
  if (!info) return nullptr;
  info->AddRef();
  info->SetDate(&date);
  return info;
}

// On failure the parts made so far stay and the rest are null; the count is 0 either way.
bool CDayParts::Create(CQorComponent& component, const SYSTEMTIME& date) {
  Clear();
  for (auto& part : m_parts) {
    part = Fresh(component, date);
    if (!part) return false;
  }
  return true;
}

void CDayParts::Clear() {
  for (auto& part : m_parts) {
    if (part) part->Release();
    part = nullptr;
  }
  m_count = 0;
}

void CDayParts::Recount() {
  m_count = 0;
  for (IWeatherInfo* part : m_parts)
    if (part && !part->IsEmpty()) ++m_count;
}

bool CDayParts::GetDate(SYSTEMTIME& date) const {
  for (IWeatherInfo* part : m_parts) {
    if (part && !part->IsEmpty()) {
      part->GetDate(&date);
      return true;
    }
  }
  return false;
}

// The item is held for the call and released on every exit. Once the day holds data, an item of
// another calendar date is dropped.
void CDayParts::Add(CQorComponent& component, IWeatherInfo* item) {
  if (!item || item->IsEmpty()) return;
  item->AddRef();
  SYSTEMTIME itemDate{}, dayDate{};
  item->GetDate(&itemDate);
  if (m_count > 0 && GetDate(dayDate) && !SameDate(itemDate, dayDate)) {
    item->Release();
    return;
  }
  const INT32 hour = item->GetHour();
  // A whole-day item takes part 0 with one more reference, and parts 1-3 are replaced with empty
  // objects of its date.
  if (hour < 0) {
    for (int p = 0; p < 4; ++p) {
      IWeatherInfo* replacement = p == 0 ? item : Fresh(component, itemDate);
      if (p == 0) item->AddRef();
      if (m_parts[p]) m_parts[p]->Release();
      m_parts[p] = replacement;
    }
  } else if (hour / 6 < 4) {
    const int p = hour / 6;
    if (m_parts[0] && m_parts[0]->GetHour() < 0 && !m_parts[0]->IsEmpty()) {
      m_parts[0]->Release();
      m_parts[0] = Fresh(component, itemDate);
    }
    if (m_parts[p]) item->Merge(m_parts[p], 6 * p + 3);
  }
  // The count is rebuilt from the parts' emptiness rather than adjusted.
  Recount();
  item->Release();
}

void CDayParts::MergeToDay(IWeatherInfo* target) const {
  if (!target) return;
  for (IWeatherInfo* part : m_parts)
    if (part) part->Merge(target, 15);
  INT32 code = 0;
  // A sky code of 25 becomes 11 and 18 becomes 3.
  if (target->GetValue(TODAY_KIND_SKY, 0, &code) && DayFormOfCode(code) != code)
    target->SetValue(TODAY_KIND_SKY, DayFormOfCode(code), 0);
}

INT32 DayFormOfCode(INT32 code) {
  if (code >= 17 && code <= 20) return code - 15;
  if (code >= 21 && code <= 30) return code - 14;
  return code;
}

bool TableHasData(const DayTable& table) {
  for (const CDayParts& day : table)
    if (day.HasData()) return true;
  return false;
}

bool BuildDayTable(CQorComponent& component, const SYSTEMTIME& localDate, DayTable& table, IWeatherData* data) {
  const SYSTEMTIME start = Midnight(localDate);
  for (int i = 0; i < kDayTableDays; ++i) {
    SYSTEMTIME day = start;
    SystemTimeAddMs(&day, kDayMs * i);
    table[i].Create(component, day);
  }
  // The table already holds ten empty dated days even when there is no data.
  if (!data) return false;
  const LONGLONG startMs = ToMs(start);
  const INT32 count = data->GetCount();
  bool wholeDay[kDayTableDays] = {};
  int hourly[kDayTableDays] = {};
  bool met = false;
  auto dayOf = [&](IWeatherInfo* item) -> int {
    if (!item || item->IsEmpty()) return -1;
    SYSTEMTIME date{};
    item->GetDate(&date);
    // Rounds to the nearest day, so a midnight up to 12 h off still lands on its day: 23 h after
    // the start gives (82800 + 43200) / 86400 = 1. Dates before the start or past day 9 are left
    // out.
    const LONGLONG seconds = (ToMs(Midnight(date)) - startMs) / 1000;
    if (seconds < 0) return -1;
    const LONGLONG index = (seconds + 43200) / 86400;
    return index < kDayTableDays ? static_cast<int>(index) : -1;
  };
  // The first pass only counts, so the second can decide for each day with both counts known.
  for (INT32 i = 0; i < count; ++i) {
    IWeatherInfo* item = data->GetItem(i);
    const int day = dayOf(item);
    if (day < 0) continue;
    met = true;
    if (item->GetHour() < 0) wholeDay[day] = true;
    else ++hourly[day];
  }
  for (INT32 i = 0; i < count; ++i) {
    IWeatherInfo* item = data->GetItem(i);
    const int day = dayOf(item);
    if (day < 0) continue;
    // A whole-day item is kept while its day has fewer than two hourly items; hourly items are
    // kept when there are two or more, or no whole-day item. A day with one of each keeps only the
    // whole-day item.
    const bool keep = item->GetHour() < 0 ? hourly[day] < 2 : (hourly[day] > 1 || !wholeDay[day]);
    if (keep) table[day].Add(component, item);
  }
  // True once any item fell into the ten days, even if every such item was dropped.
  return met;
}

bool GetNightDayValues(IWeatherInfo* info, INT32 kind, UINT32 units, INT32& night, INT32& day) {
  if (!info) return false;
  const bool hasLow = info->GetLowValue(kind, units, &night);
  const bool hasHigh = info->GetHighValue(kind, units, &day);
  if (!hasLow && !hasHigh) return false;
  // A lone value stands for both ends, so callers always get a pair.
  if (!hasLow) night = day;
  if (!hasHigh) day = night;
  return true;
}
