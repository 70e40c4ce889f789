// The rows of the details screen: a header with the city and the day's date, and one row per
// quarter of the day (night, morning, day, evening) with its picture, temperatures, humidity,
// pressure and wind. Neither row can be tapped.
#pragma once

#include "cities/favorite_city.h"
#include "forecast/day_parts.h"
#include "screens/rows/weather_row.h"

class CWeatherDetailsHeaderListItem : public CWeatherRow {
 public:
  // The city is kept by identifier: the favourites may be read again while the row is shown.
  HRESULT Init(const CFavoriteCity* city, const CDayParts* day);
  HRESULT Paint(CBitmapBuffer* image, HDC dc, int state, const RECT* rect) override;

 protected:
  HRESULT LoadLayout(CRowLayout& layout) override;

 private:
  DWORD m_cityId = 0;
  const CDayParts* m_day = nullptr;
  HFONT m_font = nullptr;
  RECT m_nameRect{}, m_dateRect{};
};

class CWeatherDetailsPartListItem : public CWeatherRow {
 public:
  HRESULT Init(const CDayParts* day, int quarter);
  HRESULT Paint(CBitmapBuffer* image, HDC dc, int state, const RECT* rect) override;
  // The value lines the row shows under the quarter's name, in order.
  std::vector<CString> ValueLines(DWORD units) const;

 protected:
  HRESULT LoadLayout(CRowLayout& layout) override;

 private:
  const CDayParts* m_day = nullptr;
  int m_quarter = 0;
  HFONT m_tempFont = nullptr, m_nameFont = nullptr;
  RECT m_iconRect{}, m_nameRect{}, m_tempRect{}, m_valueRect{};
  int m_valueStep = 0, m_tempStep = 0;
  CSkinImage m_strip;
};

// The date picture of the details header: the locale's long date, shortened in portrait.
CString DetailsDatePicture(const CString& longDate, bool landscape);
// "%u", or "%u - %u" with the day value first when they differ.
CString FormatValueRange(int day, int night);
