/*
 * Builds a fixed cities database for tests and writes it under a device root. Countries, states,
 * time zones and cities refer to one another by numeric identifiers, and ZoneInfo supplies each
 * time zone's block; WriteProgramCitiesDb hands the contents to WriteCitiesDb and returns the
 * file's path.
 */
#include "small_cities_db.h"

namespace qor::test {

TIME_ZONE_INFORMATION ZoneInfo(LONG bias, LONG daylightBias) {
  TIME_ZONE_INFORMATION zone{};
  zone.Bias = bias;
  // A zero daylightBias leaves the zeroed block without a daylight rule, as for Berlin's
  // ZoneInfo(-60, 0).
  if (daylightBias) {
    zone.DaylightBias = daylightBias;
    // wDayOfWeek stays 0 from the value-initialisation, so wDay counts Sundays within the month.
    zone.DaylightDate.wMonth = 3;
    zone.DaylightDate.wDay = 2;
    zone.DaylightDate.wHour = 2;
    zone.StandardDate.wMonth = 11;
    zone.StandardDate.wDay = 1;
    zone.StandardDate.wHour = 2;
  }
  return zone;
}

CityDbContents SmallCitiesDb() {
  CityDbContents db;
  db.countries = {
      {214, u"United States", u"US", u"+1", 1},
      {74, u"Germany", u"DE", u"+49", 5},
      {12, u"Australia", u"AU", u"+61", 12},
  };
  db.states = {
      {5, 214, u"New York", u"NY"},
      {6, 214, u"Missouri", u"MO"},
  };
  db.timeZones = {
      {1, u"America/New_York", ZoneInfo(300, -60)},
      {2, u"Europe/Berlin", ZoneInfo(-60, 0)},
      {3, u"America/Chicago", ZoneInfo(360, -60)},
  };
  // German and Australian cities give state 0, since only United States states have rows.
  db.cities = {
      {1, 214, 5, u"New York", u"212", 2443, -4440, 1},
      {2, 214, 5, u"Albany", u"", 2559, -4425, 1},
      {3, 214, 6, u"St. Louis", u"314", 2317, -5412, 3},
      {4, 214, 6, u"Kansas City", u"", 2345, -5675, 3},
      {5, 74, 0, u"Berlin", u"30", 3151, 804, 2},
      {6, 74, 0, u"Munich", u"89", 2888, 695, 2},
      {7, 74, 0, u"Mosbach", u"", 2961, 548, 2},
      {8, 74, 0, u"Bonn", u"", 3044, 425, 2},
      {9, 74, 0, u"Aachen", u"", 3045, 365, 2},
      {10, 74, 0, u"Augsburg", u"", 2902, 653, 2},
      {11, 74, 0, u"Bremen", u"", 3185, 528, 2},
      {12, 12, 0, u"Sydney", u"2", -2032, 9073, 0},
      {13, 214, 99, u"Springfield", u"", 2388, -5359, 3},
  };
  db.airports = {
      {1, 1, u"KJFK", u"KJFK", 2438, -4467},
      {2, 5, u"EDDB", u"EDDB", 3142, 813},
      {3, 3, u"KSTL", u"KSTL", 2325, -5422},
  };
  db.codeNumbers = {{1, 10001}, {3, 63101}};
  // The first field is a city identifier: city 6 is Munich, which gets its German name here.
  db.extraNames = {{1, u"Big Apple"}, {6, u"M\u00fcnchen"}};
  return db;
}

std::filesystem::path WriteProgramCitiesDb(const std::filesystem::path& deviceRoot, const CityDbContents& contents) {
  const auto path = deviceRoot / "Windows" / "data" / "Weather.db";
  WriteCitiesDb(contents, path);
  return path;
}

}  // namespace qor::test
