// A small cities database for tests: three countries (the United States with two states,
// Germany, Australia), a dozen cities, three time zones, airports, code numbers and extra names.
#pragma once

#include "cities_db_builder.h"

#include <filesystem>

namespace qor::test {

CityDbContents SmallCitiesDb();
// A time-zone block: bias in minutes (UTC = local + bias), with a daylight rule when
// daylightBias is not 0 (second Sunday of March 2:00 to first Sunday of November 2:00).
TIME_ZONE_INFORMATION ZoneInfo(LONG bias, LONG daylightBias);
// Writes the database where the program looks for it: "\Windows\data\Weather.db" (programs
// outside the device count as installed in "\Windows").
std::filesystem::path WriteProgramCitiesDb(const std::filesystem::path& deviceRoot, const CityDbContents& contents);

}  // namespace qor::test
