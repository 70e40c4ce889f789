/*
 * Turns a current-observation XML document into a CURRENT_WEATHER record and gives typed access to
 * its values. Each value is reached through a slot lookup (IntSlot or RealSlot), which maps a
 * value kind and the packed unit selector to one field and its presence bit. Getters fail unless
 * that bit is set, and setters set it. ParseCurrentWeather clears the record and then fills only
 * the elements it can read, so a missing or unreadable element leaves its value zero and its bit
 * unset. ParseCurrentWeatherFile reads the file with a terminating zero and hands the buffer to
 * it.
 */
#include "caches/current_weather.h"

#include "program/file_bytes.h"
#include "xml/simple_xml.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The slot of a kind's value for the unit selector, or null when the unit is out of range.
template <class T, size_t N>
T* UnitSlot(T (&values)[N], DWORD index) {
  // The bound N comes from the array itself: temperature has 3 slots, so a selector of 3 to 15
  // gives null and every caller returns FALSE.
  return index < N ? &values[index] : nullptr;
}

// Sky and wind direction ignore the unit bits, while temperature takes bits 0-3; with units 0x0121
// temperature picks temperature[1], °F.
INT32* IntSlot(CURRENT_WEATHER& w, int kind, DWORD units, DWORD* flag) {
  switch (kind) {
    case CURRENT_KIND_SKY:
      *flag = CURRENT_HAS_SKY;
      return &w.sky;
    case CURRENT_KIND_TEMPERATURE:
      *flag = CURRENT_HAS_TEMPERATURE;
      return UnitSlot(w.temperature, units & 0xF);
    case CURRENT_KIND_WIND_DIRECTION:
      *flag = CURRENT_HAS_WIND;
      return &w.windDirection;
    default:
      return nullptr;
  }
}

// With units 0x0121, pressure reads bits 4-7 (2, inches of mercury) and wind speed bits 8-11 (1,
// m/s); humidity ignores the selector.
float* RealSlot(CURRENT_WEATHER& w, int kind, DWORD units, DWORD* flag) {
  switch (kind) {
    case CURRENT_KIND_HUMIDITY:
      *flag = CURRENT_HAS_HUMIDITY;
      return &w.humidity;
    case CURRENT_KIND_PRESSURE:
      *flag = CURRENT_HAS_PRESSURE;
      return UnitSlot(w.pressure, (units >> 4) & 0xF);
    case CURRENT_KIND_WIND_SPEED:
      *flag = CURRENT_HAS_WIND;
      return UnitSlot(w.windSpeed, (units >> 8) & 0xF);
    default:
      return nullptr;
  }
}

const char* TextOf(CSimpleXmlNode* observation, const char* name) {
  CSimpleXmlNode* node = observation->FindChild(name, TRUE);
  return node ? node->GetText() : nullptr;
}

// The target and its bit change only when the text scans as a number. Several elements share one
// bit, so any one readable temperature marks temperature present, even if the other units stay
// zero.
void ReadInt(CSimpleXmlNode* observation, const char* name, INT32* target, DWORD flag, DWORD& flags) {
  const char* text = TextOf(observation, name);
  int value;
  if (text && std::sscanf(text, "%d", &value) == 1) {
    *target = value;
    flags |= flag;
  }
}

void ReadReal(CSimpleXmlNode* observation, const char* name, float* target, DWORD flag, DWORD& flags) {
  const char* text = TextOf(observation, name);
  float value;
  if (text && std::sscanf(text, "%f", &value) == 1) {
    *target = value;
    flags |= flag;
  }
}

}  // namespace

BOOL CURRENT_WEATHER::GetIntValue(int kind, DWORD units, INT32* value) const {
  DWORD flag = 0;
  const INT32* slot = IntSlot(const_cast<CURRENT_WEATHER&>(*this), kind, units, &flag);
  // The const_cast only lets the one slot lookup serve both directions; IntSlot writes nothing but
  // the flag here.
  if (!slot || !(flags & flag) || !value) return FALSE;
  *value = *slot;
  return TRUE;
}

BOOL CURRENT_WEATHER::GetRealValue(int kind, DWORD units, float* value) const {
  DWORD flag = 0;
  const float* slot = RealSlot(const_cast<CURRENT_WEATHER&>(*this), kind, units, &flag);
  if (!slot || !(flags & flag) || !value) return FALSE;
  *value = *slot;
  return TRUE;
}

BOOL CURRENT_WEATHER::SetIntValue(int kind, DWORD units, INT32 value) {
  DWORD flag = 0;
  INT32* slot = IntSlot(*this, kind, units, &flag);
  if (!slot) return FALSE;
  *slot = value;
  flags |= flag;
  return TRUE;
}

BOOL CURRENT_WEATHER::SetRealValue(int kind, DWORD units, float value) {
  DWORD flag = 0;
  float* slot = RealSlot(*this, kind, units, &flag);
  if (!slot) return FALSE;
  *slot = value;
  flags |= flag;
  return TRUE;
}

// A zero year means no time, as the parser leaves it when observation_time is absent or does not
// scan; out may be null to test presence only.
BOOL CURRENT_WEATHER::GetTime(SYSTEMTIME* out) const {
  if (time.wYear == 0) return FALSE;
  if (out) *out = time;
  return TRUE;
}

int CURRENT_WEATHER::CountItems() const {
  // Wind speed and direction share one bit, so they count once; each comparison adds 0 or 1.
  return std::popcount(flags) + (time.wYear != 0) + !precipitation.IsEmpty() + !location.IsEmpty();
}

BOOL ParseCurrentWeather(char* text, CURRENT_WEATHER* record) {
  if (!record) return FALSE;
  *record = CURRENT_WEATHER{};
  CSimpleXmlDocument document;
  if (!text || !document.Load(text) || !document.GetRoot()) return FALSE;
  CSimpleXmlNode* observation = document.GetRoot()->FindChild("current_observation", TRUE);
  if (!observation) return FALSE;
  CURRENT_WEATHER& w = *record;
  ReadInt(observation, "temp_c", &w.temperature[0], CURRENT_HAS_TEMPERATURE, w.flags);
  ReadInt(observation, "temp_f", &w.temperature[1], CURRENT_HAS_TEMPERATURE, w.flags);
  ReadInt(observation, "temp_k", &w.temperature[2], CURRENT_HAS_TEMPERATURE, w.flags);
  ReadReal(observation, "relative_humidity", &w.humidity, CURRENT_HAS_HUMIDITY, w.flags);
  ReadReal(observation, "pressure_hpa", &w.pressure[0], CURRENT_HAS_PRESSURE, w.flags);
  ReadReal(observation, "pressure_mm", &w.pressure[1], CURRENT_HAS_PRESSURE, w.flags);
  ReadReal(observation, "pressure_in", &w.pressure[2], CURRENT_HAS_PRESSURE, w.flags);
  ReadInt(observation, "wind_degrees", &w.windDirection, CURRENT_HAS_WIND, w.flags);
  ReadReal(observation, "wind_knots", &w.windSpeed[0], CURRENT_HAS_WIND, w.flags);
  ReadReal(observation, "wind_mps", &w.windSpeed[1], CURRENT_HAS_WIND, w.flags);
  ReadReal(observation, "wind_kph", &w.windSpeed[2], CURRENT_HAS_WIND, w.flags);
  ReadReal(observation, "wind_mph", &w.windSpeed[3], CURRENT_HAS_WIND, w.flags);
  if (const char* when = TextOf(observation, "observation_time")) {
    unsigned year, month, day, hour, minute;
    // Fixed-width fields: four digits of year, then two each of month and day, a space, and two
    // each of hour and minute. Fewer than five fields leaves the whole time unset (year 0);
    // seconds always stay zero.
    if (std::sscanf(when, "%04u%02u%02u %02u%02u", &year, &month, &day, &hour, &minute) == 5) {
      w.time.wYear = static_cast<WORD>(year);
      w.time.wMonth = static_cast<WORD>(month);
      w.time.wDay = static_cast<WORD>(day);
      w.time.wHour = static_cast<WORD>(hour);
      w.time.wMinute = static_cast<WORD>(minute);
    }
  }
  w.location = CStringFromAnsi(TextOf(observation, "location"));
  w.precipitation = CStringFromAnsi(TextOf(observation, "precipitation"));
  // TRUE once a current_observation element exists, even when none of its items could be read;
  // callers go by CountItems.
  return TRUE;
}

BOOL ParseCurrentWeatherFile(LPCWSTR path, CURRENT_WEATHER* record) {
  // Cleared here too, because a failed read skips ParseCurrentWeather.
  if (record) *record = CURRENT_WEATHER{};
  std::vector<char> text;
  return ReadFileWithZero(path, text) && ParseCurrentWeather(text.data(), record);
}
