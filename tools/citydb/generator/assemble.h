// Assembles the cities database from the distribution's data: countries numbered by name with
// the United States at 214, its states (the one country chosen by state), cities with their
// coordinates and time zones, airports (weather stations with an ICAO code) tied to their
// nearest city, and a TIME_ZONE_INFORMATION per zone from the zone's TZ rule.
#pragma once

#include "cities_db_builder.h"
#include "source_data.h"

#include <filesystem>
#include <functional>

struct AssemblyInput {
  SourceLocations locations;
  IsoNames iso;
  std::vector<ZoneTabEntry> zoneTab;
  std::filesystem::path zoneinfo;                               // the compiled zone files
  std::function<int(const std::string& country)> callingCode;  // 0 = none
};

CityDbContents AssembleCitiesDb(const AssemblyInput& input);
