// What the generator reads from the distribution: the world's weather locations (cities and
// weather stations with coordinates and time-zone hints), country and subdivision names, and
// the time-zone database.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct GeoPoint {
  double latitude = 0, longitude = 0;  // degrees
};

struct SourceCity {
  std::string name, country, state, tzHint;  // country: alpha-2 code; state: its name
  GeoPoint at;
};

struct SourceStation {
  std::string code, name, country, state, city;  // city: the city the station is listed under, or ""
  GeoPoint at;
};

struct SourceCountry {
  std::string code, name, tzHint;
  std::vector<std::string> zones;
};

struct SourceState {
  std::string country, name, tzHint;
};

struct SourceLocations {
  std::vector<SourceCountry> countries;
  std::vector<SourceState> states;
  std::vector<SourceCity> cities;
  std::vector<SourceStation> stations;
};

// Locations.xml of the weather-locations package. Throws std::runtime_error when unreadable.
SourceLocations ReadLocations(const std::filesystem::path& file);

struct IsoNames {
  std::map<std::string, std::string> countries;                           // alpha-2 -> name
  std::map<std::string, std::map<std::string, std::string>> subdivisions;  // alpha-2 -> name -> code
};
// iso_3166-1.xml and iso_3166-2.xml (short subdivision codes without the country prefix).
IsoNames ReadIsoNames(const std::filesystem::path& folder);

struct ZoneTabEntry {
  std::string country, zone;
  GeoPoint at;
};
// zone.tab of the time-zone database.
std::vector<ZoneTabEntry> ReadZoneTab(const std::filesystem::path& file);

// Distance in kilometres on the sphere.
double DistanceKm(const GeoPoint& a, const GeoPoint& b);
