/*
 * Reads the distribution's data: the weather-locations XML walked recursively by Walker, the two
 * ISO 3166 name files, and zone.tab with its ISO 6709 coordinates; DistanceKm is the haversine
 * distance on the sphere. Walker carries the country code, state name, inherited time-zone hint
 * and enclosing city name down the tree, so each state, city and station record gets the context
 * of the elements it sits under. The XML readers throw on an unreadable file; zone.tab does not.
 */
#include "source_data.h"

#include <pugixml.hpp>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// The text holds "latitude longitude" separated by white space; a missing or unparsable number
// leaves 0.
GeoPoint ParseCoordinates(const char* text) {
  GeoPoint point;
  std::istringstream in(text ? text : "");
  in >> point.latitude >> point.longitude;
  return point;
}

std::string Text(const pugi::xml_node& node, const char* child) { return node.child(child).text().as_string(); }

struct Walker {
  SourceLocations& out;

  void Country(const pugi::xml_node& node) {
    SourceCountry country;
    country.code = Text(node, "iso-code");
    country.name = Text(node, "_name");
    country.tzHint = Text(node, "tz-hint");
    for (const pugi::xml_node& zone : node.child("timezones").children("timezone"))
      country.zones.push_back(zone.attribute("id").as_string());
    // A country without an ISO code is dropped together with everything listed under it.
    if (country.code.empty()) return;
    out.countries.push_back(country);
    // Children start with no state and no city, and with the country's hint for those that have
    // none of their own.
    Children(node, country.code, "", country.tzHint, "");
  }

  void Children(const pugi::xml_node& parent, const std::string& country, const std::string& state,
                const std::string& tzHint, const std::string& city) {
    for (const pugi::xml_node& node : parent.children()) {
      const std::string kind = node.name();
      if (kind == "state") {
        SourceState entry{country, Text(node, "_name"), Text(node, "tz-hint")};
        out.states.push_back(entry);
        // A state's own hint replaces the inherited one only when it has one; the state's name,
        // not a code, is passed down.
        Children(node, country, entry.name, entry.tzHint.empty() ? tzHint : entry.tzHint, city);
      } else if (kind == "city") {
        SourceCity entry{Text(node, "_name"), country, state, Text(node, "tz-hint"), ParseCoordinates(node.child_value("coordinates"))};
        // A city is kept only with a name and a coordinates element, but its name and hint are
        // passed to the stations under it either way.
        if (!entry.name.empty() && node.child("coordinates")) out.cities.push_back(entry);
        Children(node, country, state, entry.tzHint.empty() ? tzHint : entry.tzHint, entry.name);
      } else if (kind == "location") {
        SourceStation station{Text(node, "code"), Text(node, "name"), country, state, city,
                              ParseCoordinates(node.child_value("coordinates"))};
        // Only stations with four-character codes and coordinates are kept; nothing below a
        // station is walked.
        if (station.code.size() == 4 && node.child("coordinates")) out.stations.push_back(station);
      }
    }
  }
};

}  // namespace

SourceLocations ReadLocations(const std::filesystem::path& file) {
  pugi::xml_document document;
  if (!document.load_file(file.c_str())) throw std::runtime_error("cannot read " + file.string());
  SourceLocations locations;
  Walker walker{locations};
  // Only countries directly under a region under the root are read.
  for (const pugi::xml_node& region : document.child("gweather").children("region"))
    for (const pugi::xml_node& country : region.children("country")) walker.Country(country);
  return locations;
}

IsoNames ReadIsoNames(const std::filesystem::path& folder) {
  IsoNames names;
  pugi::xml_document countries;
  if (!countries.load_file((folder / "iso_3166-1.xml").c_str())) throw std::runtime_error("cannot read iso_3166-1.xml");
  for (const pugi::xml_node& entry : countries.first_child().children("iso_3166_entry")) {
    const char* common = entry.attribute("common_name").as_string();
    // common_name wins where present, otherwise the official name; a code that appears twice keeps
    // the later entry.
    names.countries[entry.attribute("alpha_2_code").as_string()] = *common ? common : entry.attribute("name").as_string();
  }
  pugi::xml_document subdivisions;
  if (!subdivisions.load_file((folder / "iso_3166-2.xml").c_str())) throw std::runtime_error("cannot read iso_3166-2.xml");
  // The XPath finds entries at any depth, however the file groups them; "US-MA" is stored under US
  // as name -> "MA", and two entries of the same name in one country keep the later code.
  for (const pugi::xpath_node& found : subdivisions.select_nodes("//iso_3166_2_entry")) {
    const pugi::xml_node entry = found.node();
    const std::string code = entry.attribute("code").as_string();
    const size_t dash = code.find('-');
    if (dash == std::string::npos) continue;
    names.subdivisions[code.substr(0, dash)][entry.attribute("name").as_string()] = code.substr(dash + 1);
  }
  return names;
}

std::vector<ZoneTabEntry> ReadZoneTab(const std::filesystem::path& file) {
  std::vector<ZoneTabEntry> entries;
  // An unreadable zone.tab yields no entries rather than an error.
  std::ifstream in(file);
  std::string line;
  // ISO 6709 coordinates: +DDMM+DDDMM or +DDMMSS+DDDMMSS.
  auto angle = [](const std::string& text, int degreeDigits) {
    const double sign = text[0] == '-' ? -1 : 1;
    const double degrees = std::stod(text.substr(1, degreeDigits));
    const double minutes = std::stod(text.substr(1 + degreeDigits, 2));
    const double seconds = text.size() > static_cast<size_t>(3 + degreeDigits) ? std::stod(text.substr(3 + degreeDigits, 2)) : 0;
    return sign * (degrees + minutes / 60 + seconds / 3600);
  };
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string country, coordinates, zone;
    // Lines with fewer than three fields are skipped; a fourth comment field is ignored.
    if (!(fields >> country >> coordinates >> zone)) continue;
    // The search starts after the latitude's own sign, so the second sign splits latitude from
    // longitude.
    const size_t split = coordinates.find_first_of("+-", 1);
    if (split == std::string::npos) continue;
    ZoneTabEntry entry{country, zone, {}};
    entry.at.latitude = angle(coordinates.substr(0, split), 2);
    entry.at.longitude = angle(coordinates.substr(split), 3);
    entries.push_back(entry);
  }
  return entries;
}

double DistanceKm(const GeoPoint& a, const GeoPoint& b) {
  const double radians = M_PI / 180;
  const double dLat = (b.latitude - a.latitude) * radians, dLon = (b.longitude - a.longitude) * radians;
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(a.latitude * radians) * std::cos(b.latitude * radians) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // Haversine on a 6371 km sphere; min keeps rounding above 1 from making asin NaN.
  return 2 * 6371 * std::asin(std::min(1.0, std::sqrt(h)));
}
