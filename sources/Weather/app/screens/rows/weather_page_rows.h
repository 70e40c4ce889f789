// The rows of the Weather page: a header with the city, its current or today's weather and how
// old the forecast is, then one row per following day with its icon and temperatures. Both
// merge their day's quarters into one summary; a tap opens that day's details.
#pragma once

#include "caches/current_weather_cache.h"
#include "cities/favorite_city.h"
#include "forecast/day_parts.h"
#include "screens/rows/corner_image_rect.h"
#include "screens/rows/weather_row.h"

class CWeatherListItem : public CWeatherRow {
 public:
  // Keeps the page's day table and merges day `index` into a summary; nothing more for no
  // table or an index outside the ten days. E_FAIL when no summary object can be made.
  HRESULT SetDay(const CDayParts* days, int index);

 protected:
  // Posts the main window the command to open the day's details, zooming out of `rect`.
  static bool OpenDetails(int day, const RECT* rect);
  bool DayHasData() const { return m_days && m_index >= 0 && m_index < FORECAST_DAYS && m_days[m_index].Count() != 0; }

  const CDayParts* m_days = nullptr;
  int m_index = -1;
  CComPtr<IWeatherInfo> m_merged;
  CSkinImage m_strip;
};

class CWeatherHeaderListItem : public CWeatherListItem, public ICurrentWeatherCallback {
 public:
  CWeatherHeaderListItem();
  // The row knows its city by identifier: the favourites may be read again (another program
  // changed them) while the row is still on a screen, and a city that went is then no object.
  HRESULT Init(const CFavoriteCity* city, const CDayParts* days, bool updating);
  HRESULT OnClick(int index, const RECT* rect, const POINT* point) override;
  BOOL IsSelectable(int) override { return TRUE; }
  HRESULT Paint(CBitmapBuffer* image, HDC dc, int state, const RECT* rect) override;
  void OnCurrentWeather(const CURRENT_WEATHER& record) override;

  // The time shown as "updated": the newer of the forecast's and a usable observation's, as
  // a FILETIME (0 for none). An observation six hours old or more is dropped.
  ULONGLONG UpdatedTime() const { return m_updated; }
  const CString& StatusText();

 protected:
  ~CWeatherHeaderListItem() override;
  HRESULT LoadLayout(CRowLayout& layout) override;

 private:
  void ComputeUpdatedTime(CFavoriteCity& city);
  // The favourite the row was made for, or null once it is no longer followed.
  CFavoriteCity* City() const;

  bool m_updating = false;
  DWORD m_cityId = 0;
  ULONGLONG m_updated = 0;
  CString m_status;
  CString m_position;
  CURRENT_WEATHER m_current;
  HFONT m_tempFont = nullptr, m_nameFont = nullptr, m_updatedFont = nullptr;
  RECT m_nameRect{}, m_countRect{}, m_updatedRect{}, m_tempRect{}, m_iconRect{};
  // The header's frame, from the corner picture "HeaderFrame" of a skin that has one (ours has
  // none: the header then stands unframed on the sky).
  CCornerImageRect m_frame;
};

class CWeatherDayListItem : public CWeatherListItem {
 public:
  HRESULT OnClick(int index, const RECT* rect, const POINT* point) override;
  BOOL IsSelectable(int) override { return TRUE; }
  HRESULT Paint(CBitmapBuffer* image, HDC dc, int state, const RECT* rect) override;

 protected:
  HRESULT LoadLayout(CRowLayout& layout) override;

 private:
  HFONT m_dayFont = nullptr, m_tempFont = nullptr;
  RECT m_iconRect{}, m_dayRect{}, m_tempRect{};
};

// The "Units" setting.
DWORD CurrentUnits();
