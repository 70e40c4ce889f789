#include "assemble.h"

#include "city_grid.h"
#include "plain_name.h"
#include "posix_tz_rule.h"
#include "utf16.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>

namespace {

constexpr DWORD kUnitedStatesId = 214;
constexpr int kNorthAmerica = 1;
// How far an English name of the weather-locations list may lie from the place it names.
constexpr double kEnglishNameReachKm = 15;
// How far an airport may lie from the city named as the one it serves, and from any city at all.
constexpr double kAirportNamedCityReachKm = 100, kAirportCityReachKm = 150;
// Towns of one name in one country farther apart than this share no area code found by name.
constexpr double kSamePlaceKm = 50;

LONG Minutes(double degrees) { return static_cast<LONG>(std::lround(degrees * 60)); }

class ZoneTable {
 public:
  explicit ZoneTable(const std::filesystem::path& zoneinfo) : zoneinfo_(zoneinfo) {}
  // The zone's identifier, numbering zones in the order first used; 0 when its rule can't be read.
  DWORD Id(const std::string& name) {
    if (name.empty()) return 0;
    if (auto found = ids_.find(name); found != ids_.end()) return found->second;
    const std::optional<TIME_ZONE_INFORMATION> info = Info(name);
    DWORD id = 0;
    if (info) {
      id = static_cast<DWORD>(zones_.size() + 1);
      zones_.push_back(CityDbTimeZone{id, Utf16(name), *info});
    }
    ids_[name] = id;
    return id;
  }
  // The zone's rule without numbering it.
  std::optional<TIME_ZONE_INFORMATION> Info(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos) return std::nullopt;
    if (auto found = infos_.find(name); found != infos_.end()) return found->second;
    return infos_[name] = ZoneInfoFromPosixRule(ReadTzifFooter(zoneinfo_ / name));
  }
  std::vector<CityDbTimeZone> Zones() const { return zones_; }

 private:
  std::filesystem::path zoneinfo_;
  std::map<std::string, DWORD> ids_;
  std::map<std::string, std::optional<TIME_ZONE_INFORMATION>> infos_;
  std::vector<CityDbTimeZone> zones_;
};

// Whether two zones keep the same clocks (their names aside).
bool SameClocks(const TIME_ZONE_INFORMATION& a, const TIME_ZONE_INFORMATION& b) {
  return a.Bias == b.Bias && a.StandardBias == b.StandardBias && a.DaylightBias == b.DaylightBias &&
         std::memcmp(&a.StandardDate, &b.StandardDate, sizeof a.StandardDate) == 0 &&
         std::memcmp(&a.DaylightDate, &b.DaylightDate, sizeof a.DaylightDate) == 0;
}

bool Letters(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

struct City {
  const GazetteerCity* source;
  std::u16string name, folded;
};

}  // namespace

const std::map<std::string, DWORD>& MajorCountryNumbers() {
  static const std::map<std::string, DWORD> numbers{{"US", 214}, {"GB", 211}, {"DE", 74}, {"FR", 69},
                                                    {"IT", 97},  {"RU", 164}, {"AU", 12}, {"JP", 99}};
  return numbers;
}

CityDbContents AssembleCitiesDb(const AssemblyInput& input, AssemblyReport* report) {
  AssemblyReport ignored;
  AssemblyReport& out = report ? *report : ignored;
  CityDbContents db;
  const SourceLocations& locations = input.locations;

  // Countries: every ISO country and every country of the gazetteer that the locations name,
  // named as the locations name them where they do; the major countries at their fixed numbers,
  // the others numbered by name in the numbers left free from 1.
  std::map<std::string, std::string> countryNames = input.iso.countries;
  std::map<std::string, const SourceCountry*> sourceCountries;
  for (const SourceCountry& country : locations.countries) {
    sourceCountries[country.code] = &country;
    if (!country.name.empty()) countryNames[country.code] = country.name;
  }
  std::vector<std::pair<std::string, std::string>> byName;  // name, code
  for (const auto& [code, name] : countryNames)
    if (!MajorCountryNumbers().count(code)) byName.emplace_back(name, code);
  std::sort(byName.begin(), byName.end());
  std::map<std::string, DWORD> countryIds(MajorCountryNumbers().begin(), MajorCountryNumbers().end());
  std::set<DWORD> taken;
  for (const auto& [code, id] : countryIds) taken.insert(id);
  DWORD next = 1;
  for (const auto& [name, code] : byName) {
    while (taken.count(next)) ++next;
    countryIds[code] = next++;
  }

  // Cities in a stable order: by country, then by name.
  std::vector<City> cities;
  cities.reserve(input.cities.size());
  for (const GazetteerCity& source : input.cities) {
    if (!countryIds.count(source.country)) {
      ++out.citiesLeftOut;
      continue;
    }
    City city{&source, Utf16(source.name), {}};
    city.folded = FoldedName(city.name);
    cities.push_back(std::move(city));
  }
  std::sort(cities.begin(), cities.end(), [](const City& a, const City& b) {
    const GazetteerCity &x = *a.source, &y = *b.source;
    if (x.country != y.country) return x.country < y.country;
    if (a.folded != b.folded) return a.folded < b.folded;
    if (a.name != b.name) return a.name < b.name;
    if (x.region != y.region) return x.region < y.region;
    if (x.at.latitude != y.at.latitude) return x.at.latitude < y.at.latitude;
    return x.at.longitude < y.at.longitude;
  });
  std::vector<GeoPoint> points;
  for (const City& city : cities) points.push_back(city.source->at);
  const CityGrid grid(points);

  // States: the first-level regions that hold a city; the United States' with their postal
  // codes, the others with their ISO 3166-2 code where iso-codes names the region alike, else
  // the gazetteer's code when it is made of letters.
  std::map<std::pair<std::string, std::string>, std::string> regionNames;
  for (const GazetteerRegion& region : input.regions) regionNames[{region.country, region.code}] = region.name;
  std::map<std::string, std::map<std::u16string, std::string>> isoByFoldedName;
  for (const auto& [country, subdivisions] : input.iso.subdivisions)
    for (const auto& [name, code] : subdivisions) isoByFoldedName[country].emplace(FoldedName(Utf16(name)), code);
  std::set<std::pair<std::string, std::string>> usedRegions;
  for (const City& city : cities)
    if (regionNames.count({city.source->country, city.source->region})) usedRegions.insert({city.source->country, city.source->region});
  struct StateEntry {
    DWORD country;
    std::u16string name, shortName;
    std::pair<std::string, std::string> key;
  };
  std::vector<StateEntry> stateEntries;
  for (const auto& key : usedRegions) {
    const auto& [country, code] = key;
    StateEntry entry{countryIds[country], Utf16(regionNames[key]), {}, key};
    std::string shortName;
    if (country == "US") {
      shortName = code;
    } else if (auto iso = isoByFoldedName.find(country); iso != isoByFoldedName.end() && iso->second.count(FoldedName(entry.name))) {
      shortName = iso->second.at(FoldedName(entry.name));
    } else if (Letters(code)) {
      shortName = code;
    }
    entry.shortName = Utf16(shortName);
    stateEntries.push_back(std::move(entry));
  }
  std::sort(stateEntries.begin(), stateEntries.end(), [](const StateEntry& a, const StateEntry& b) {
    return a.country != b.country ? a.country < b.country : a.name != b.name ? a.name < b.name : a.key < b.key;
  });
  std::map<std::pair<std::string, std::string>, const CityDbState*> states;
  db.states.reserve(stateEntries.size());
  for (const StateEntry& entry : stateEntries) {
    db.states.push_back({static_cast<DWORD>(db.states.size() + 1), entry.country, entry.name, entry.shortName});
    states[entry.key] = &db.states.back();
    ++out.stateCountries[entry.key.first];
  }

  // Zones: the zone the boundaries give when the time-zone database counts it as one of the
  // city's country; otherwise the zone of the country nearest the city (its only one where it
  // has one), then the country's zone as the locations give it.
  ZoneTable zones(input.zoneinfo);
  std::map<std::string, std::set<std::string>> zoneCountries;
  std::multimap<std::string, const ZoneTabEntry*> zonesOfCountry;
  for (const ZoneTabEntry& entry : input.zoneTab) {
    zoneCountries[entry.zone].insert(entry.country);
    zonesOfCountry.emplace(entry.country, &entry);
  }
  bool fromBoundaries = false;
  auto zoneOf = [&](const std::string& country, const GeoPoint& at) -> std::pair<DWORD, std::string> {
    fromBoundaries = false;
    if (input.zoneAt) {
      const std::string zone = input.zoneAt(at.latitude, at.longitude);
      if (zoneCountries.count(zone) && zoneCountries[zone].count(country))
        if (const DWORD id = zones.Id(zone)) {
          fromBoundaries = true;
          return {id, zone};
        }
    }
    std::vector<std::string> candidates;
    const ZoneTabEntry* nearest = nullptr;
    for (auto [at2, end] = zonesOfCountry.equal_range(country); at2 != end; ++at2)
      if (!nearest || DistanceKm(at, at2->second->at) < DistanceKm(at, nearest->at)) nearest = at2->second;
    if (nearest) candidates.push_back(nearest->zone);
    if (auto source = sourceCountries.find(country); source != sourceCountries.end()) {
      candidates.push_back(source->second->tzHint);
      if (!source->second->zones.empty()) candidates.push_back(source->second->zones[0]);
    }
    for (const std::string& candidate : candidates)
      if (const DWORD id = zones.Id(candidate)) return {id, candidate};
    return {0, ""};
  };

  // The cities.
  db.cities.reserve(cities.size());
  for (size_t i = 0; i < cities.size(); ++i) {
    const City& city = cities[i];
    CityDbCity entry;
    entry.id = static_cast<DWORD>(i + 1);
    entry.country = countryIds[city.source->country];
    if (auto state = states.find({city.source->country, city.source->region}); state != states.end()) entry.state = state->second->id;
    entry.name = city.name;
    entry.latitude = Minutes(city.source->at.latitude);
    entry.longitude = Minutes(city.source->at.longitude);
    entry.timezone = zoneOf(city.source->country, city.source->at).first;
    ++(fromBoundaries ? out.zonesFromBoundaries : out.zonesNearest);
    db.cities.push_back(std::move(entry));
  }

  // The names a city is found by besides its own: its name in plain letters, and the English
  // name the weather-locations list gives the place when no city of that name lies near it.
  // foundBy holds each city's names in their folded form.
  std::vector<std::set<std::u16string>> foundBy(cities.size());
  for (size_t i = 0; i < cities.size(); ++i) {
    foundBy[i].insert(cities[i].folded);
    const std::u16string plain = PlainLetters(cities[i].name);
    if (plain.empty()) continue;
    db.extraNames.push_back({db.cities[i].id, plain});
    ++out.plainNames;
  }
  auto addName = [&](size_t i, const std::u16string& name) {
    const std::u16string folded = FoldedName(name);
    if (folded.empty() || !foundBy[i].insert(folded).second) return false;
    db.extraNames.push_back({db.cities[i].id, name});
    return true;
  };
  for (const SourceCity& english : locations.cities) {
    const std::u16string name = Utf16(english.name), folded = FoldedName(name);
    if (folded.empty()) continue;
    bool named = false;
    const int nearest = grid.Nearest(english.at, kEnglishNameReachKm, [&](int i) {
      if (cities[i].source->country != english.country) return false;
      if (foundBy[i].count(folded)) named = true;
      return true;
    });
    if (nearest >= 0 && !named && addName(static_cast<size_t>(nearest), name)) ++out.englishNames;
  }

  // Area codes, by the place names of the telephone-number geocoding data: a name that several
  // towns of one country bear far apart (in one state, for the North American plan) gets none.
  // A city with an area code is also found by the names the data gives it in other languages.
  if (input.areaCodes && input.callingCode) {
    std::map<std::tuple<std::string, std::u16string, DWORD>, std::vector<size_t>> sameName;
    for (size_t i = 0; i < cities.size(); ++i) {
      const int code = input.callingCode(cities[i].source->country);
      sameName[{cities[i].source->country, cities[i].folded, code == kNorthAmerica ? db.cities[i].state : 0}].push_back(i);
    }
    for (const auto& [key, group] : sameName) {
      bool apart = false;
      for (size_t i : group) apart = apart || DistanceKm(points[group[0]], points[i]) > kSamePlaceKm;
      if (apart) continue;
      for (size_t i : group) {
        const GazetteerCity& source = *cities[i].source;
        std::string region;
        if (auto state = states.find({source.country, source.region}); state != states.end())
          region.assign(state->second->shortName.begin(), state->second->shortName.end());
        const std::string areaCode = input.areaCodes->Find(input.callingCode(source.country), cities[i].name, region);
        if (areaCode.empty()) continue;
        db.cities[i].areaCode = Utf16(areaCode);
        ++out.citiesWithAreaCode;
        ++out.areaCodeCountries[source.country];
        // The place's names in the data's other languages ("Cologne" for Köln).
        for (const std::u16string& name : input.areaCodes->OtherNames(input.callingCode(source.country), cities[i].name, areaCode))
          if (addName(i, name)) ++out.otherLanguageNames;
      }
    }
  }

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
    auto ofCountry = [&](int i) { return cities[i].source->country == code; };
    for (const ZoneTabEntry& entry : input.zoneTab)
      if (entry.zone == mainZone || (mainZone.empty() && entry.country == code)) {
        if (const int city = grid.Nearest(entry.at, 0, ofCountry); city >= 0) country.referenceCity = db.cities[city].id;
        break;
      }
    if (!country.referenceCity)
      for (size_t i = 0; i < cities.size() && !country.referenceCity; ++i)
        if (ofCountry(static_cast<int>(i))) country.referenceCity = db.cities[i].id;
    db.countries.push_back(country);
  }

  // Airports: every airport of the airport list, by its IATA code where it has one and by its
  // ICAO code otherwise, then the weather stations with an ICAO code that list does not hold;
  // each tied to the nearest city of the name it serves, else to the nearest city.
  struct AirportEntry {
    std::string code, station, city;
    GeoPoint at;
  };
  std::vector<AirportEntry> airports;
  std::set<std::string> icaoCodes;
  for (const SourceAirport& airport : input.airports) {
    airports.push_back({airport.iata.empty() ? airport.icao : airport.iata, airport.icao, airport.city, airport.at});
    if (!airport.icao.empty()) icaoCodes.insert(airport.icao);
    if (!airport.iata.empty()) ++out.airportsWithIata;
  }
  for (const SourceStation& station : locations.stations)
    if (icaoCodes.insert(station.code).second) airports.push_back({station.code, station.code, station.city, station.at});
  std::sort(airports.begin(), airports.end(), [](const AirportEntry& a, const AirportEntry& b) {
    if (a.code != b.code) return a.code < b.code;
    if (a.station != b.station) return a.station < b.station;
    return a.at.latitude != b.at.latitude ? a.at.latitude < b.at.latitude : a.at.longitude < b.at.longitude;
  });
  auto cityOf = [&](const GeoPoint& at, const std::string& name) -> int {
    const std::u16string folded = FoldedName(Utf16(name));
    if (!folded.empty()) {
      const int named = grid.Nearest(at, kAirportNamedCityReachKm, [&](int i) { return foundBy[i].count(folded) > 0; });
      if (named >= 0) return named;
    }
    return grid.Nearest(at, kAirportCityReachKm, [](int) { return true; });
  };
  for (const AirportEntry& source : airports) {
    CityDbAirport airport;
    airport.id = static_cast<DWORD>(db.airports.size() + 1);
    const int city = cityOf(source.at, source.city);
    airport.city = city >= 0 ? db.cities[city].id : 0;
    airport.code = Utf16(source.code);
    airport.stationCode = Utf16(source.station);
    airport.latitude = Minutes(source.at.latitude);
    airport.longitude = Minutes(source.at.longitude);
    db.airports.push_back(airport);
  }

  // How well the zone rule does where the answer is known: each airport of the airport list
  // with a zone, given the rule's zone for its place and the country of its city.
  for (const SourceAirport& airport : input.airports) {
    if (airport.zone.empty()) continue;
    const std::optional<TIME_ZONE_INFORMATION> known = zones.Info(airport.zone);
    const int city = cityOf(airport.at, airport.city);
    if (!known || city < 0) continue;
    const auto [id, zone] = zoneOf(cities[city].source->country, airport.at);
    const std::optional<TIME_ZONE_INFORMATION> given = zones.Info(zone);
    ++out.airportsCompared;
    if (!given || !SameClocks(*given, *known)) ++out.airportsOtherRules;
  }

  db.timeZones = zones.Zones();
  return db;
}
