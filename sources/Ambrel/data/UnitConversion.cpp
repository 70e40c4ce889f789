#include "data/UnitConversion.h"

#include "data/WeatherUnits.h"

namespace {

// Floor division for a positive divisor (C++ division truncates toward zero).
LONGLONG FloorDiv(LONGLONG a, LONGLONG b) {
  LONGLONG q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

INT32 Narrow(LONGLONG v) { return static_cast<INT32>(v); }

INT32 ConvertTemperature(INT32 value, UINT32 from, UINT32 to) {
  if (from == to) return value;
  LONGLONG t = value;
  if (from == WEATHER_TEMPERATURE_KELVIN) t -= 273;
  const LONGLONG offset = to == WEATHER_TEMPERATURE_KELVIN ? 273 : 0;
  // Kelvin has been moved onto the Celsius scale; anything that isn't Fahrenheit is Celsius here.
  const bool fromF = from == WEATHER_TEMPERATURE_FAHRENHEIT;
  const bool toF = to == WEATHER_TEMPERATURE_FAHRENHEIT;
  if (fromF == toF) return Narrow(t + offset);
  if (fromF) return Narrow(FloorDiv(10 * t - 311, 18) + offset);
  return Narrow(FloorDiv(18 * t + 5, 10) + 32);
}

struct Ratio {
  INT32 num;
  INT32 den;
};

INT32 ConvertPressure(INT32 value, UINT32 from, UINT32 to) {
  if (from == to || from >= 3 || to >= 3) return value;
  // Rows: from hPa, mmHg, inHg; columns: to the same.
  static constexpr Ratio kTable[3][3] = {
      {{1, 1}, {760, 1013}, {2992, 1013}},
      {{1013, 760}, {1, 1}, {2992, 760}},
      {{1013, 2992}, {760, 2992}, {1, 1}},
  };
  const Ratio& r = kTable[from][to];
  return ConvertRatio(value, r.num, r.den);
}

INT32 ConvertWindSpeed(INT32 value, UINT32 from, UINT32 to) {
  if (from >= 4 || to >= 4) return value;
  // Rows: from knots, m/s, km/h, mph; columns: to the same.
  static constexpr Ratio kTable[4][4] = {
      {{1, 1}, {37, 72}, {37, 20}, {37, 32}},
      {{72, 37}, {1, 1}, {18, 5}, {9, 4}},
      {{20, 37}, {5, 18}, {1, 1}, {5, 8}},
      {{32, 37}, {4, 9}, {8, 5}, {1, 1}},
  };
  const Ratio& r = kTable[from][to];
  return ConvertRatio(value, r.num, r.den);
}

}  // namespace

INT32 ConvertRatio(INT32 value, INT32 num, INT32 den) {
  if (den == 0) return 0;
  // 64-bit: 2 * num * v overflows 32 bits for large values.
  const LONGLONG n = 2LL * num * value + den;
  const LONGLONG d = 2LL * den;
  LONGLONG q = n / d;
  if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
  return Narrow(q);
}

INT32 ConvertWeatherValue(INT32 unitClass, INT32 value, UINT32 fromUnits, UINT32 toUnits) {
  switch (unitClass) {
    case WEATHER_UNIT_CLASS_TEMPERATURE:
      return ConvertTemperature(value, TemperatureUnit(fromUnits), TemperatureUnit(toUnits));
    case WEATHER_UNIT_CLASS_PRESSURE:
      return ConvertPressure(value, PressureUnit(fromUnits), PressureUnit(toUnits));
    case WEATHER_UNIT_CLASS_WIND_SPEED:
      return ConvertWindSpeed(value, WindSpeedUnit(fromUnits), WindSpeedUnit(toUnits));
    default:
      return value;
  }
}
