// Writes a cities database with the program's schema (citydb/cities_db_schema.h) from plain
// entries: the generator fills it from the distribution's data, tests from a handful of rows.
// Entries may come in any order; each table is stored in identifier order.
#pragma once

#include <win/types.h>

#include <filesystem>
#include <string>
#include <vector>

struct CityDbCountry {
  DWORD id = 0;
  std::u16string name, shortName, dialCode;
  DWORD referenceCity = 0;
};
struct CityDbState {
  DWORD id = 0, country = 0;
  std::u16string name, shortName;
};
struct CityDbCity {
  DWORD id = 0, country = 0, state = 0;
  std::u16string name, areaCode;
  LONG latitude = 0, longitude = 0;  // minutes of arc
  DWORD timezone = 0;
};
struct CityDbTimeZone {
  DWORD id = 0;
  std::u16string name;
  TIME_ZONE_INFORMATION info{};
};
struct CityDbAirport {
  DWORD id = 0, city = 0;
  std::u16string code, stationCode;
  LONG latitude = 0, longitude = 0;
};
struct CityDbCodeNumber {
  DWORD city = 0, number = 0;
};
// A name a city is found by; every city is found by its own name without an entry here.
struct CityDbCityName {
  DWORD city = 0;
  std::u16string name;
};

struct CityDbContents {
  std::vector<CityDbCountry> countries;
  std::vector<CityDbState> states;
  std::vector<CityDbCity> cities;
  std::vector<CityDbTimeZone> timeZones;
  std::vector<CityDbAirport> airports;
  std::vector<CityDbCodeNumber> codeNumbers;
  std::vector<CityDbCityName> extraNames;
};

// The file image.
std::vector<BYTE> BuildCitiesDb(const CityDbContents& contents);
bool WriteCitiesDb(const CityDbContents& contents, const std::filesystem::path& path);
