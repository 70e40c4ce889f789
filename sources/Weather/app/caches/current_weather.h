// One current observation of a city: temperature, humidity, pressure, wind, time and place,
// each present or not, in every unit a screen may ask for.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

// Presence bits.
enum : DWORD {
  CURRENT_HAS_TEMPERATURE = 0x1,
  CURRENT_HAS_HUMIDITY = 0x2,
  CURRENT_HAS_PRESSURE = 0x4,
  CURRENT_HAS_SKY = 0x8,
  CURRENT_HAS_WIND = 0x10,  // speed and direction alike
};

// Value kinds, as the forecasts number them.
enum : int {
  CURRENT_KIND_SKY = 1,
  CURRENT_KIND_TEMPERATURE = 2,
  CURRENT_KIND_HUMIDITY = 3,
  CURRENT_KIND_PRESSURE = 4,
  CURRENT_KIND_WIND_SPEED = 5,
  CURRENT_KIND_WIND_DIRECTION = 6,
};

struct CURRENT_WEATHER {
  DWORD flags = 0;
  INT32 sky = 0;
  INT32 temperature[3] = {};  // °C, °F, K
  float humidity = 0;         // percent
  float pressure[3] = {};     // hPa, mm and inches of mercury
  float windSpeed[4] = {};    // knots, m/s, km/h, mph
  INT32 windDirection = 0;    // degrees
  SYSTEMTIME time{};          // UTC; present when wYear is not 0
  CString location;
  CString precipitation;
  DWORD spare = 0;

  // Kinds 1, 2 and 6; the unit selector has the layout of the "Units" setting (bits 0-3
  // temperature, 4-7 pressure, 8-11 wind speed). FALSE when absent or the unit is out of range.
  BOOL GetIntValue(int kind, DWORD units, INT32* value) const;
  // Kinds 3, 4 and 5.
  BOOL GetRealValue(int kind, DWORD units, float* value) const;
  BOOL SetIntValue(int kind, DWORD units, INT32 value);
  BOOL SetRealValue(int kind, DWORD units, float value);
  BOOL GetTime(SYSTEMTIME* out) const;
  LPCWSTR GetLocation() const { return location; }
  LPCWSTR GetPrecipitation() const { return precipitation; }
  // Presence bits, plus one each for a time, a precipitation and a location.
  int CountItems() const;
};

// Reads a current-observation document ("current_observation" and its elements) into the
// record, which is cleared first. FALSE when the file can't be read or has no observation.
BOOL ParseCurrentWeatherFile(LPCWSTR path, CURRENT_WEATHER* record);
BOOL ParseCurrentWeather(char* text, CURRENT_WEATHER* record);
