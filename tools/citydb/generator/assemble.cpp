#include "assemble.h"

#include "posix_tz_rule.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace {

constexpr DWORD kUnitedStatesId = 214;

std::u16string Utf16(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t code;
    int extra;
    if (c < 0x80) {
      code = c;
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      code = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      code = c & 0x0F;
      extra = 2;
    } else {
      code = c & 0x07;
      extra = 3;
    }
    ++i;
    for (int k = 0; k < extra && i < utf8.size(); ++k, ++i) code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

LONG Minutes(double degrees) { return static_cast<LONG>(std::lround(degrees * 60)); }

class ZoneTable {
 public:
  explicit ZoneTable(const std::filesystem::path& zoneinfo) : zoneinfo_(zoneinfo) {}
  // The zone's identifier, numbering zones in the order first used; 0 when its rule can't be read.
  DWORD Id(const std::string& name) {
    if (name.empty()) return 0;
    if (auto found = ids_.find(name); found != ids_.end()) return found->second;
    const std::optional<TIME_ZONE_INFORMATION> info = ZoneInfoFromPosixRule(ReadTzifFooter(zoneinfo_ / name));
    DWORD id = 0;
    if (info) {
      id = static_cast<DWORD>(zones_.size() + 1);
      zones_.push_back(CityDbTimeZone{id, Utf16(name), *info});
    }
    ids_[name] = id;
    return id;
  }
  std::vector<CityDbTimeZone> Zones() const { return zones_; }

 private:
  std::filesystem::path zoneinfo_;
  std::map<std::string, DWORD> ids_;
  std::vector<CityDbTimeZone> zones_;
};

}  // namespace

CityDbContents AssembleCitiesDb(const AssemblyInput& input) {
  CityDbContents db;
  const SourceLocations& src = input.locations;

  // Countries: every ISO country, named as the locations name it where they do, numbered by
  // name from 1 with the United States at 214.
  std::map<std::string, std::string> countryNames = input.iso.countries;
  std::map<std::string, const SourceCountry*> sourceCountries;
  for (const SourceCountry& country : src.countries) {
    sourceCountries[country.code] = &country;
    if (!country.name.empty()) countryNames[country.code] = country.name;
  }
  std::vector<std::pair<std::string, std::string>> byName;  // name, code
  for (const auto& [code, name] : countryNames) byName.emplace_back(name, code);
  std::sort(byName.begin(), byName.end());
  std::map<std::string, DWORD> countryIds;
  DWORD next = 1;
  for (const auto& [name, code] : byName) {
    if (code == "US") continue;
    if (next == kUnitedStatesId) ++next;
    countryIds[code] = next++;
  }
  countryIds["US"] = kUnitedStatesId;

  // States of the United States, with their postal codes.
  std::map<std::string, DWORD> stateIds;
  const auto& usCodes = input.iso.subdivisions.count("US") ? input.iso.subdivisions.at("US")
                                                           : std::map<std::string, std::string>{};
  for (const SourceState& state : src.states) {
    if (state.country != "US" || stateIds.count(state.name)) continue;
    const DWORD id = static_cast<DWORD>(db.states.size() + 1);
    stateIds[state.name] = id;
    auto code = usCodes.find(state.name);
    db.states.push_back({id, kUnitedStatesId, Utf16(state.name), code != usCodes.end() ? Utf16(code->second) : u""});
  }
  std::map<std::string, std::string> stateHints;
  for (const SourceState& state : src.states) stateHints[state.country + "/" + state.name] = state.tzHint;

  // Cities and their zones: the city's hint, its state's, the country's only zone, the nearest
  // zone of the country, the country's hint.
  ZoneTable zones(input.zoneinfo);
  std::multimap<std::string, const ZoneTabEntry*> zonesOfCountry;
  for (const ZoneTabEntry& entry : input.zoneTab) zonesOfCountry.emplace(entry.country, &entry);
  std::map<std::string, std::vector<size_t>> citiesOfCountry;
  for (const SourceCity& city : src.cities) {
    if (!countryIds.count(city.country)) continue;
    const SourceCountry* country = sourceCountries.count(city.country) ? sourceCountries[city.country] : nullptr;
    std::vector<std::string> candidates{city.tzHint, stateHints[city.country + "/" + city.state]};
    if (country && country->zones.size() == 1) candidates.push_back(country->zones[0]);
    const ZoneTabEntry* nearest = nullptr;
    for (auto [at, end] = zonesOfCountry.equal_range(city.country); at != end; ++at)
      if (!nearest || DistanceKm(city.at, at->second->at) < DistanceKm(city.at, nearest->at)) nearest = at->second;
    if (nearest) candidates.push_back(nearest->zone);
    if (country) candidates.push_back(country->tzHint);
    DWORD zone = 0;
    for (const std::string& candidate : candidates)
      if ((zone = zones.Id(candidate)) != 0) break;
    CityDbCity entry;
    entry.id = static_cast<DWORD>(db.cities.size() + 1);
    entry.country = countryIds[city.country];
    entry.state = city.country == "US" && stateIds.count(city.state) ? stateIds[city.state] : 0;
    entry.name = Utf16(city.name);
    entry.latitude = Minutes(city.at.latitude);
    entry.longitude = Minutes(city.at.longitude);
    entry.timezone = zone;
    citiesOfCountry[city.country].push_back(db.cities.size());
    db.cities.push_back(entry);
  }
  auto nearestCity = [&](const std::string& country, const GeoPoint& at) -> const CityDbCity* {
    const CityDbCity* best = nullptr;
    double bestKm = 0;
    for (size_t i : citiesOfCountry[country]) {
      const CityDbCity& city = db.cities[i];
      const double km = DistanceKm(at, GeoPoint{city.latitude / 60.0, city.longitude / 60.0});
      if (!best || km < bestKm) {
        best = &city;
        bestKm = km;
      }
    }
    return best;
  };

  // Countries with their dial codes and reference cities (the city nearest the place that
  // names the country's main zone).
  for (const auto& [code, id] : countryIds) {
    CityDbCountry country;
    country.id = id;
    country.name = Utf16(countryNames[code]);
    country.shortName = Utf16(code);
    if (const int calling = input.callingCode ? input.callingCode(code) : 0) country.dialCode = u"+" + Utf16(std::to_string(calling));
    const SourceCountry* source = sourceCountries.count(code) ? sourceCountries[code] : nullptr;
    const std::string mainZone = source && !source->tzHint.empty() ? source->tzHint
                                 : source && !source->zones.empty() ? source->zones[0] : "";
    for (const ZoneTabEntry& entry : input.zoneTab)
      if (entry.zone == mainZone || (mainZone.empty() && entry.country == code)) {
        if (const CityDbCity* city = nearestCity(code, entry.at)) country.referenceCity = city->id;
        break;
      }
    if (!country.referenceCity && !citiesOfCountry[code].empty()) country.referenceCity = db.cities[citiesOfCountry[code][0]].id;
    db.countries.push_back(country);
  }

  // Airports: the weather stations with an ICAO code, each tied to the nearest city of its country.
  std::vector<const SourceStation*> stations;
  std::set<std::string> seen;
  for (const SourceStation& station : src.stations)
    if (seen.insert(station.code).second) stations.push_back(&station);
  std::sort(stations.begin(), stations.end(), [](auto* a, auto* b) { return a->code < b->code; });
  for (const SourceStation* station : stations) {
    CityDbAirport airport;
    airport.id = static_cast<DWORD>(db.airports.size() + 1);
    const CityDbCity* city = nearestCity(station->country, station->at);
    airport.city = city ? city->id : 0;
    airport.code = airport.stationCode = Utf16(station->code);
    airport.latitude = Minutes(station->at.latitude);
    airport.longitude = Minutes(station->at.longitude);
    db.airports.push_back(airport);
  }
  db.timeZones = zones.Zones();
  return db;
}
