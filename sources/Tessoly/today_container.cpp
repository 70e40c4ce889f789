// The shell container's questions about the current city: the days its forecast covers, one
// day's condition icon with its temperatures, and opening a day in the weather program.
#include "today_view.h"

#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "config/client_config.h"
#include "today_globals.h"

#include <algorithm>
#include <cstring>

namespace {

int ContainerCity() { return static_cast<int>(GetClientConfig().m_dwCurrentCityIndex); }

// Milliseconds since the FILETIME epoch at midnight of the date's day, because the time fields
// stay zero; 0 when the date does not convert. Differences divided by 86400000 give whole days.
LONGLONG DayNumber(const SYSTEMTIME& time) {
  SYSTEMTIME day{};
  day.wYear = time.wYear;
  day.wMonth = time.wMonth;
  day.wDay = time.wDay;
  FILETIME file{};
  if (!SystemTimeToFileTime(&day, &file)) return 0;
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime) / 10000;
}

}  // namespace

bool CTodayView::GetForecastRange(int& first, int& last) {
  DayTable* table = GetDayTable(ContainerCity());
  if (!table) return false;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const LONGLONG today = DayNumber(now);
  // Both bounds start beyond any reachable offset so the first dated entry sets them; with no
  // dated entry they stay first 1000 and last -1000, and true is still returned.
  last = -1000;
  first = 1000;
  for (const CDayParts& day : *table) {
    SYSTEMTIME date{};
    if (!day.GetDate(date)) continue;
    // Offset from today in days: a forecast dated tomorrow gives 1, yesterday -1.
    const int days = static_cast<int>((DayNumber(date) - today) / 86400000);
    last = std::max(last, days);
    first = std::min(first, days);
  }
  return true;
}

bool CTodayView::CopyDayIcon(BYTE* buffer, int day, int iconSize, INT32& dayTemperature, INT32& nightTemperature) {
  if (!buffer || day < 0 || day >= kDayTableDays || iconSize <= 0) return false;
  CSlicedBitmap strip;
  if (!LoadIconSet(GetSkinMap().CurrentRecord(), strip, iconSize)) return false;
  // The caller sized its rows for the icon size asked: a wider strip would not fit them.
  const int cellWidth = strip.CellWidth();
  if (cellWidth > iconSize) return false;
  // Temperatures and the condition code stay 0 when there is no day table or no WeatherInfo
  // object.
  dayTemperature = nightTemperature = 0;
  int code = 0;
  if (DayTable* table = GetDayTable(ContainerCity())) {
    if (auto* info = GetWeatherGlobals().CreateObjectAs<IWeatherInfo>(u"WeatherInfo")) {
      info->AddRef();
      (*table)[day].MergeToDay(info);
      INT32 value = 0;
      if (info->GetValue(TODAY_KIND_SKY, 0, &value)) code = value;
      GetNightDayValues(info, TODAY_KIND_TEMPERATURE, GetClientConfig().m_dwUnits, nightTemperature, dayTemperature);
      info->Release();
    }
  }
  const SLICE_CELL* cell = strip.GetCell(code);
  // An unknown condition code falls back to cell 0.
  if (!cell) cell = strip.GetCell(0);
  if (!cell) return false;
  const CDibBitmap& source = strip.Source();
  // Whole source rows are copied, picture and mask halves, so each buffer row takes 3 x source
  // width bytes; copying stops at the icon size, the cell height or the source's last row.
  const int rows = std::min({iconSize, cell->height, source.Height() - cell->top});
  const size_t rowBytes = static_cast<size_t>(source.Width()) * 3;
  for (int row = 0; row < rows; ++row) std::memcpy(buffer + row * rowBytes, source.Pixel(0, cell->top + row), rowBytes);
  return true;
}

bool CTodayView::ShowDay(int day) {
  const int city = ContainerCity();
  if (day < 0 || day >= kDayTableDays || !GetDayTable(city)) return false;
  return ShowDetailedWeather(day, Favorites().GetAt(city));
}
