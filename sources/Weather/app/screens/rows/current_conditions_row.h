// The details screen's row of today's observation: one line per value the weather server
// reported (place, time, temperature, humidity, pressure, precipitation, wind), label at the
// left and value at the right.
#pragma once

#include "caches/current_weather_cache.h"
#include "cities/favorite_city.h"
#include "screens/rows/weather_row.h"

#include <utility>
#include <vector>

class CWeatherCurrentDetailsListItem : public CWeatherRow, public ICurrentWeatherCallback {
 public:
  CWeatherCurrentDetailsListItem();
  // The city is kept by identifier: the favourites may be read again while the row is shown.
  HRESULT Init(const CFavoriteCity* city);
  // The observation as the cache holds it (tests and the screen's own use).
  void SetObservation(const CURRENT_WEATHER& observation) { m_current = observation; }
  int GetHeight(int width, int flag) override;
  HRESULT Paint(CBitmapBuffer* image, HDC dc, int state, const RECT* rect) override;
  void OnCurrentWeather(const CURRENT_WEATHER& record) override;

  // Label and value of each line, in order.
  std::vector<std::pair<CString, CString>> Lines(DWORD units) const;

 protected:
  ~CWeatherCurrentDetailsListItem() override;
  HRESULT LoadLayout(CRowLayout& layout) override;

 private:
  DWORD m_cityId = 0;
  CURRENT_WEATHER m_current;
  HFONT m_font = nullptr;
};
