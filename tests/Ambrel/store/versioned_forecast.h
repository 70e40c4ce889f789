// A forecast large enough to take several registry values, whose every item carries the same
// version (as its pressure, a value no day or night rule touches) and request id, so that a reader sees at once whether the values it joined came from
// one write.
#pragma once

#include "forecast_helpers.h"

namespace qor::test {

constexpr int kVersionedItems = 240;

inline Ref<CWeatherData> VersionedForecast(UINT32 requestId, INT32 version) {
  Ref<CWeatherData> data = NewData();
  data->SetRequestId(static_cast<INT32>(requestId));
  data->SetStatus(3);
  // From today on: a forecast keeps no day before the device's today.
  SYSTEMTIME today{};
  GetSystemTime(&today);
  FILETIME first{};
  SystemTimeToFileTime(&today, &first);
  for (int i = 0; i < kVersionedItems; ++i) {
    ULARGE_INTEGER ticks{{first.dwLowDateTime, first.dwHighDateTime}};
    ticks.QuadPart += static_cast<ULONGLONG>(i / 24) * 864000000000ULL;
    const FILETIME day{ticks.LowPart, ticks.HighPart};
    SYSTEMTIME date{};
    FileTimeToSystemTime(&day, &date);
    date = Date(date.wYear, date.wMonth, date.wDay);
    data->AddItem(MakeItem(date, i % 24, 0,
                           {{2, version, 1}, {2, version, 2}, {3, static_cast<INT32>(requestId), 0}, {4, version, 0},
                            {5, version, 1}, {5, version, 2}, {7, version, 0}})
                      .get());
  }
  return data;
}

// The version every item of a stored forecast carries; -1 when the items disagree, belong to
// another request or are not all there.
inline INT32 VersionOf(IWeatherData* data, UINT32 requestId) {
  if (data == nullptr || data->GetCount() != kVersionedItems) return -1;
  INT32 version = -1;
  for (INT32 i = 0; i < data->GetCount(); ++i) {
    IWeatherInfo* item = data->GetItem(i);
    INT32 value = 0, request = 0;
    if (item == nullptr || !item->GetValue(4, 0, &value) || !item->GetValue(3, 0, &request)) return -1;
    if (request != static_cast<INT32>(requestId) || (version != -1 && value != version)) return -1;
    version = value;
  }
  return version;
}

}  // namespace qor::test
