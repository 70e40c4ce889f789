// Codes of the weather data model: field kinds, unit classes, value variants, fetch statuses and
// the unit flags word (bits 0-3 temperature, 4-7 pressure, 8-11 wind speed). Every value of a
// forecast is an integer in the units its item names.
#pragma once

#include <win/types.h>

// Field kinds: what a value measures.
enum : INT32 {
  WEATHER_KIND_SKY = 1,
  WEATHER_KIND_TEMPERATURE = 2,
  WEATHER_KIND_HUMIDITY = 3,
  WEATHER_KIND_PRESSURE = 4,
  WEATHER_KIND_WIND_SPEED = 5,  // gusts share it
  WEATHER_KIND_WIND_DIRECTION = 6,
  WEATHER_KIND_PRECIPITATION = 7,
};

// Unit classes: how a kind's value converts. Only temperature, pressure and wind speed do.
enum : INT32 {
  WEATHER_UNIT_CLASS_UNKNOWN = 0,
  WEATHER_UNIT_CLASS_NONE = 1,
  WEATHER_UNIT_CLASS_TEMPERATURE = 2,
  WEATHER_UNIT_CLASS_PRESSURE = 3,
  WEATHER_UNIT_CLASS_WIND_SPEED = 4,
  WEATHER_UNIT_CLASS_DIRECTION = 5,
};

// Which of an item's two lists a value goes to.
enum : INT32 { WEATHER_VARIANT_BOTH = 0, WEATHER_VARIANT_LOW = 1, WEATHER_VARIANT_HIGH = 2 };

// Status of a request's data. Other values are receiver error codes passed on by the update run.
enum : INT32 {
  WEATHER_STATUS_NEVER_FETCHED = 0,
  WEATHER_STATUS_DONE = 3,
  WEATHER_STATUS_ERROR = 6,
  WEATHER_STATUS_TIMEOUT = 7,
};

// Unit codes, each in its own nibble of the units word.
enum : UINT32 {
  WEATHER_TEMPERATURE_CELSIUS = 0,
  WEATHER_TEMPERATURE_FAHRENHEIT = 1,
  WEATHER_TEMPERATURE_KELVIN = 2,

  WEATHER_PRESSURE_HPA = 0,
  WEATHER_PRESSURE_MMHG = 1,
  WEATHER_PRESSURE_INHG = 2,  // hundredths of an inch of mercury

  WEATHER_WIND_KNOTS = 0,
  WEATHER_WIND_MPS = 1,
  WEATHER_WIND_KPH = 2,
  WEATHER_WIND_MPH = 3,
};

inline constexpr UINT32 TemperatureUnit(UINT32 units) { return units & 0xF; }
inline constexpr UINT32 PressureUnit(UINT32 units) { return (units >> 4) & 0xF; }
inline constexpr UINT32 WindSpeedUnit(UINT32 units) { return (units >> 8) & 0xF; }
inline constexpr UINT32 MakeWeatherUnits(UINT32 temperature, UINT32 pressure, UINT32 windSpeed) {
  return (temperature & 0xF) | ((pressure & 0xF) << 4) | ((windSpeed & 0xF) << 8);
}
