// The names of forecast values as weather templates write them ("tmprHi", "windDirection" ...),
// each with its field kind, unit class and variant, and the names of the three units settings.
// One table per process, built on the first request and freed when the library unloads.
#pragma once

#include <win/types.h>

#include "maps/generic_map.h"

#include <span>

struct WEATHER_FIELD {
  const char* name;  // matched case-sensitively
  INT32 kind;
  INT32 unitClass;
  INT32 variant;
};

struct WEATHER_UNIT_NAME {
  const char* name;
  INT32 unitClass;
};

class CWeatherFieldTable {
 public:
  CWeatherFieldTable();
  CWeatherFieldTable(const CWeatherFieldTable&) = delete;
  CWeatherFieldTable& operator=(const CWeatherFieldTable&) = delete;

  // The entry of that name, or null.
  const WEATHER_FIELD* FindField(const char* name) const;
  // The unit class of a field kind; WEATHER_UNIT_CLASS_UNKNOWN (no conversion) for an unknown kind.
  INT32 GetUnitClass(INT32 kind) const;
  // The unit class of "tmprUnits", "pressureUnits" or "windSpeedUnits"; 0 for any other name.
  INT32 FindUnitName(const char* name) const;

  // Every entry in table order, and every units name.
  static std::span<const WEATHER_FIELD> Fields();
  static std::span<const WEATHER_UNIT_NAME> UnitNames();

 private:
  void AddField(const WEATHER_FIELD& field);

  CGenericMap<const char*, const WEATHER_FIELD*> m_fields;
  CGenericMap<INT32, INT32> m_kindClasses;
  CGenericMap<const char*, INT32> m_unitNames;
};

// The process's table.
const CWeatherFieldTable* GetWeatherFieldTable();
