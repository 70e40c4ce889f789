// Country borders from a TopoJSON file of countries (the world-atlas package's Natural Earth
// countries): each country's rings as longitude/latitude points, with its ISO 3166-1 numeric code.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace globeskin {

struct LonLat {
  double longitude, latitude;  // degrees
};

struct CountryShape {
  std::string numericCode;                // "756"; "" for areas without one (Kosovo, N. Cyprus ...)
  std::string name;                       // the file's name of the area
  std::vector<std::vector<LonLat>> rings;  // outer rings and holes alike (even-odd)
};

// The shapes of the object named `object` ("countries"). Throws std::runtime_error when the
// file can't be read or is not TopoJSON.
std::vector<CountryShape> ReadTopoJsonCountries(const std::filesystem::path& file, const std::string& object = "countries");

}  // namespace globeskin
