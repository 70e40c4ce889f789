// The globe's country image: for every texel of the six-face strip, the number of the country
// whose borders hold it (0 for sea and for countries left out), and the list of country
// identifiers those numbers stand for ("map.dat", at most 255 of them).
#pragma once

#include "country_borders.h"

#include <cstdint>
#include <vector>

namespace globeskin {

struct CityPlace {
  uint32_t country;
  double latitude, longitude;  // degrees
};

// One area of the border data and the country it belongs to; country 0 leaves the choice to the
// cities inside it (the country most of them belong to), for areas the data gives no code.
struct CountryArea {
  uint32_t country;
  const std::vector<std::vector<LonLat>>* rings;
};

struct CountryMap {
  std::vector<uint32_t> ids;      // number n stands for ids[n - 1], in increasing order
  std::vector<uint8_t> numbers;   // one per texel, rows top first, 6 x side wide
};

// The areas are filled (even-odd over all of an area's rings) into an equirectangular raster of
// `rasterWidth` x rasterWidth / 2 cells, which each texel's centre is looked up in. When more than
// 255 countries have land, those with the most cities of `cities` keep a number.
CountryMap BuildCountryMap(const std::vector<CountryArea>& areas, const std::vector<CityPlace>& cities, int side,
                           int rasterWidth = 7200);

}  // namespace globeskin
