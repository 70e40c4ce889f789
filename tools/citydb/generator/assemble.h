// Assembles the cities database: the gazetteer's populated places with their first-level regions,
// coordinates, time zones, area codes, and the names they are found by besides their own (in
// plain letters, in English, in the telephone data's other languages); countries
// with their calling codes, numbered by name with the major countries at fixed numbers; airports
// with their IATA and ICAO codes, each tied to the city it serves; a TIME_ZONE_INFORMATION per
// zone from the zone's TZ rule.
#pragma once

#include "area_codes.h"
#include "cities_db_builder.h"
#include "gazetteer.h"
#include "source_data.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>

struct AssemblyInput {
  std::vector<GazetteerCity> cities;
  std::vector<GazetteerRegion> regions;
  std::vector<SourceAirport> airports;
  SourceLocations locations;  // English city names, country names and zones, weather stations
  IsoNames iso;
  std::vector<ZoneTabEntry> zoneTab;
  std::filesystem::path zoneinfo;                                     // the compiled zone files
  std::function<std::string(double latitude, double longitude)> zoneAt;  // boundaries; "" = none
  std::function<int(const std::string& country)> callingCode;        // 0 = none
  const AreaCodes* areaCodes = nullptr;
};

// What the assembly found, for the generator's report.
struct AssemblyReport {
  size_t citiesLeftOut = 0;           // of countries without a name
  size_t zonesFromBoundaries = 0;     // cities whose zone the boundaries gave
  size_t zonesNearest = 0;            // cities given the nearest zone of their country instead
  size_t airportsCompared = 0;        // airports whose own zone was compared with the rule's
  size_t airportsOtherRules = 0;      // ... where the rule's zone keeps other clocks
  size_t citiesWithAreaCode = 0;
  size_t plainNames = 0, englishNames = 0, otherLanguageNames = 0;
  size_t airportsWithIata = 0;
  std::map<std::string, size_t> areaCodeCountries;  // alpha-2 -> cities with an area code
  std::map<std::string, size_t> stateCountries;     // alpha-2 -> states
};

// The fixed numbers of the major countries, which the add-city page offers first on a new
// device: the United States, the United Kingdom, Germany, France, Italy, Russia, Australia, Japan.
const std::map<std::string, DWORD>& MajorCountryNumbers();

CityDbContents AssembleCitiesDb(const AssemblyInput& input, AssemblyReport* report = nullptr);
