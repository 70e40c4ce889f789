/*
 * Reads the three JSON arrays of the data packages into plain records, each through ReadJson,
 * which throws when a file can't be opened or isn't an array, so a missing package stops the
 * generator. Entries that aren't objects, or that lack a name, a two-letter country, a code or
 * usable coordinates, are skipped one by one rather than failing the read. Text and Number take
 * absent or mistyped keys quietly, giving "" or false.
 */
#include "gazetteer.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

nlohmann::json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  // With exceptions off (the third argument false) a parse error yields a discarded value instead
  // of throwing, which the next line turns into an error naming the file.
  nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
  if (document.is_discarded() || !document.is_array()) throw std::runtime_error(file.string() + " is not a JSON array");
  return document;
}

std::string Text(const nlohmann::json& entry, const char* key) {
  const auto found = entry.find(key);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A number given as a JSON number or as text; false when it is neither.
bool Number(const nlohmann::json& entry, const char* key, double& value) {
  const auto found = entry.find(key);
  if (found == entry.end()) return false;
  if (found->is_number()) {
    value = found->get<double>();
    return true;
  }
  if (!found->is_string()) return false;
  const std::string text = found->get<std::string>();
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // The whole text must be consumed: "42.5" gives 42.5, while "42.5N" or "" give false even though
  // strtod has stored a value.
  return !text.empty() && end && *end == 0;
}

// True only for exactly `length` ASCII letters or digits: "JFK" passes for 3, while "JF" and "J-K"
// fail.
bool Code(const std::string& text, size_t length) {
  if (text.size() != length) return false;
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

bool Valid(const GeoPoint& at) {
  return at.latitude >= -90 && at.latitude <= 90 && at.longitude >= -180 && at.longitude <= 180;
}

}  // namespace

std::vector<GazetteerCity> ReadGazetteerCities(const std::filesystem::path& file) {
  std::vector<GazetteerCity> cities;
  for (const nlohmann::json& entry : ReadJson(file)) {
    if (!entry.is_object()) continue;
    GazetteerCity city{Text(entry, "name"), Text(entry, "country"), Text(entry, "admin1"), {}};
    if (city.name.empty() || city.country.size() != 2 || !Number(entry, "lat", city.at.latitude) ||
        !Number(entry, "lng", city.at.longitude) || !Valid(city.at))
      continue;
    cities.push_back(std::move(city));
  }
  return cities;
}

std::vector<GazetteerRegion> ReadGazetteerRegions(const std::filesystem::path& file) {
  std::vector<GazetteerRegion> regions;
  for (const nlohmann::json& entry : ReadJson(file)) {
    if (!entry.is_object()) continue;
    const std::string code = Text(entry, "code");
    const size_t dot = code.find('.');
    // Only codes with a two-character country before the first dot and something after it are
    // kept: "US.MA" gives US and MA, while "US." and "USA.MA" are dropped; the name may be empty.
    if (dot != 2 || dot + 1 >= code.size()) continue;
    regions.push_back({code.substr(0, dot), code.substr(dot + 1), Text(entry, "name")});
  }
  return regions;
}

std::vector<SourceAirport> ReadAirports(const std::filesystem::path& file) {
  std::vector<SourceAirport> airports;
  for (const nlohmann::json& entry : ReadJson(file)) {
    // The list keeps moved or merged entries under names in brackets ("[Duplicate] ...").
    if (!entry.is_object() || Text(entry, "name").rfind("[", 0) == 0) continue;
    SourceAirport airport{Text(entry, "iata"), Text(entry, "icao"), Text(entry, "city"), Text(entry, "tz"), {}};
    if (!Code(airport.iata, 3)) airport.iata.clear();
    if (!Code(airport.icao, 4)) airport.icao.clear();
    // The airport list writes a missing zone as \N; it becomes "" so later steps see no zone.
    if (airport.zone == "\\N") airport.zone.clear();
    // An airport needs at least one code left after the checks above, so one with only an ICAO
    // code is kept with an empty IATA code.
    if ((airport.iata.empty() && airport.icao.empty()) || !Number(entry, "latitude", airport.at.latitude) ||
        !Number(entry, "longitude", airport.at.longitude) || !Valid(airport.at))
      continue;
    airports.push_back(std::move(airport));
  }
  return airports;
}
