// The globe's country image: for every texel of the six-face strip that shows land, the number of
// the country it belongs to, and the list of country identifiers those numbers stand for
// ("map.dat"). Country borders are not in any data we carry, so each land texel takes the country
// of the nearest city of the cities database (within a distance), which follows the real borders
// closely where cities are dense and roughly elsewhere; sea, ice far from any city and texels
// with no city near stay 0.
#pragma once

#include <cstdint>
#include <vector>

namespace globeskin {

struct CityPlace {
  uint32_t country;
  double latitude, longitude;  // degrees
};

struct CountryMap {
  std::vector<uint32_t> ids;      // number n stands for ids[n - 1]
  std::vector<uint8_t> numbers;   // one per texel, rows top first, 6 x side wide
};

// `land` says per texel (rows top first) whether it shows land. Countries take numbers in the
// order of `countryIds`, at most 255 of them; cities of other countries are left out.
CountryMap BuildCountryMap(const std::vector<CityPlace>& cities, const std::vector<uint32_t>& countryIds,
                           const std::vector<bool>& land, int side, double reachDegrees = 12.0);

// Whether an RGB colour of the earth picture shows sea.
bool IsSea(int red, int green, int blue);

}  // namespace globeskin
