/*
 * Builds one lookup structure over two constant arrays, with three maps: field name to its row,
 * field kind to unit class, and units-setting name to unit class. The constructor feeds every
 * kFields row through AddField and every kUnitNames row into its map. After that, lookups only
 * read. FindField returns pointers into kFields itself, which lives for the whole program.
 * GetWeatherFieldTable hands out the single instance.
 */
#include "data/WeatherFieldTable.h"

#include "data/WeatherUnits.h"
#include "maps/map_hashes.h"

namespace {

// Several names share a kind; for example "tmpr", "tmprLo" and "tmprHi" are all
// WEATHER_KIND_TEMPERATURE. The kind-to-class map is therefore written once per row, and every row
// of a kind carries the same unit class, so the repeated writes agree.
constexpr WEATHER_FIELD kFields[] = {
    {"sky", WEATHER_KIND_SKY, WEATHER_UNIT_CLASS_NONE, WEATHER_VARIANT_BOTH},
    {"tmpr", WEATHER_KIND_TEMPERATURE, WEATHER_UNIT_CLASS_TEMPERATURE, WEATHER_VARIANT_BOTH},
    {"tmprLo", WEATHER_KIND_TEMPERATURE, WEATHER_UNIT_CLASS_TEMPERATURE, WEATHER_VARIANT_LOW},
    {"tmprHi", WEATHER_KIND_TEMPERATURE, WEATHER_UNIT_CLASS_TEMPERATURE, WEATHER_VARIANT_HIGH},
    {"humidity", WEATHER_KIND_HUMIDITY, WEATHER_UNIT_CLASS_NONE, WEATHER_VARIANT_BOTH},
    {"humidityLo", WEATHER_KIND_HUMIDITY, WEATHER_UNIT_CLASS_NONE, WEATHER_VARIANT_LOW},
    {"humidityHi", WEATHER_KIND_HUMIDITY, WEATHER_UNIT_CLASS_NONE, WEATHER_VARIANT_HIGH},
    {"pressure", WEATHER_KIND_PRESSURE, WEATHER_UNIT_CLASS_PRESSURE, WEATHER_VARIANT_BOTH},
    {"pressureLo", WEATHER_KIND_PRESSURE, WEATHER_UNIT_CLASS_PRESSURE, WEATHER_VARIANT_LOW},
    {"pressureHi", WEATHER_KIND_PRESSURE, WEATHER_UNIT_CLASS_PRESSURE, WEATHER_VARIANT_HIGH},
    // The plain wind speed is a low value: gusts are its high.
    {"windSpeed", WEATHER_KIND_WIND_SPEED, WEATHER_UNIT_CLASS_WIND_SPEED, WEATHER_VARIANT_LOW},
    {"windSpeedLo", WEATHER_KIND_WIND_SPEED, WEATHER_UNIT_CLASS_WIND_SPEED, WEATHER_VARIANT_LOW},
    {"windSpeedHi", WEATHER_KIND_WIND_SPEED, WEATHER_UNIT_CLASS_WIND_SPEED, WEATHER_VARIANT_HIGH},
    {"windGustSpeed", WEATHER_KIND_WIND_SPEED, WEATHER_UNIT_CLASS_WIND_SPEED, WEATHER_VARIANT_HIGH},
    {"windDirection", WEATHER_KIND_WIND_DIRECTION, WEATHER_UNIT_CLASS_DIRECTION, WEATHER_VARIANT_BOTH},
    {"windDirectionLo", WEATHER_KIND_WIND_DIRECTION, WEATHER_UNIT_CLASS_DIRECTION, WEATHER_VARIANT_LOW},
    {"windDirectionHi", WEATHER_KIND_WIND_DIRECTION, WEATHER_UNIT_CLASS_DIRECTION, WEATHER_VARIANT_HIGH},
    {"probPrecipitation", WEATHER_KIND_PRECIPITATION, WEATHER_UNIT_CLASS_NONE, WEATHER_VARIANT_BOTH},
};

constexpr WEATHER_UNIT_NAME kUnitNames[] = {
    {"tmprUnits", WEATHER_UNIT_CLASS_TEMPERATURE},
    {"pressureUnits", WEATHER_UNIT_CLASS_PRESSURE},
    {"windSpeedUnits", WEATHER_UNIT_CLASS_WIND_SPEED},
};

// h = h * 5 + c * 37 over the signed characters.
DWORD HashName(const char* const* key) { return qor::maps::HashString(*key, TRUE); }
// Hashing and comparison pass the same flag, so names that EqualName finds equal also hash alike.
BOOL EqualName(const char* const* a, const char* const* b) { return qor::maps::EqualString(*a, *b, TRUE); }
// A kind is its own hash. Kinds are the small codes 1 to 7.
DWORD HashKind(const INT32* key) { return static_cast<DWORD>(*key); }
BOOL EqualKind(const INT32* a, const INT32* b) { return *a == *b; }

}  // namespace

CWeatherFieldTable::CWeatherFieldTable()
    : m_fields(&HashName, &EqualName), m_kindClasses(&HashKind, &EqualKind), m_unitNames(&HashName, &EqualName) {
  // The loop takes each row by reference, so the map stores the address of the row inside kFields,
  // not a copy.
  for (const WEATHER_FIELD& field : kFields) AddField(field);
  for (const WEATHER_UNIT_NAME& unit : kUnitNames) m_unitNames.SetAt(unit.name, unit.unitClass);
}

void CWeatherFieldTable::AddField(const WEATHER_FIELD& field) {
  m_fields.SetAt(field.name, &field);
  m_kindClasses.SetAt(field.kind, field.unitClass);
}

const WEATHER_FIELD* CWeatherFieldTable::FindField(const char* name) const {
  if (name == nullptr) return nullptr;
  // LookupPtr yields a pointer to the stored value, which is itself a pointer to the row. Null
  // means the name isn't in the table.
  const WEATHER_FIELD* const* found = m_fields.LookupPtr(name);
  return found != nullptr ? *found : nullptr;
}

INT32 CWeatherFieldTable::GetUnitClass(INT32 kind) const {
  const INT32* found = m_kindClasses.LookupPtr(kind);
  // For example, kind 6 gives WEATHER_UNIT_CLASS_DIRECTION, while kind 99 gives
  // WEATHER_UNIT_CLASS_UNKNOWN.
  return found != nullptr ? *found : WEATHER_UNIT_CLASS_UNKNOWN;
}

INT32 CWeatherFieldTable::FindUnitName(const char* name) const {
  if (name == nullptr) return 0;
  const INT32* found = m_unitNames.LookupPtr(name);
  // 0 equals WEATHER_UNIT_CLASS_UNKNOWN, so a field name such as "tmpr" reads as having no units
  // setting.
  return found != nullptr ? *found : 0;
}

// These are static because they expose the constant arrays directly and need no built table.
std::span<const WEATHER_FIELD> CWeatherFieldTable::Fields() { return kFields; }

std::span<const WEATHER_UNIT_NAME> CWeatherFieldTable::UnitNames() { return kUnitNames; }

const CWeatherFieldTable* GetWeatherFieldTable() {
  // Built once, thread-safe; destroyed with the library's other statics at unload.
  static const CWeatherFieldTable table;
  return &table;
}
