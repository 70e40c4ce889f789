// The country image: texels take the number of the country whose borders hold them, holes and
// sea stay 0, areas without a code go to the country of the cities inside them, a ring across
// the 180th meridian fills both sides, and at most 255 countries keep a number, chosen by cities.
#include "country_map.h"
#include "earth_texture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace globeskin {
namespace {

constexpr int kSide = 64;

// The texel of the strip that looks at a latitude and longitude (degrees).
size_t TexelAt(double latitude, double longitude) {
  double best = -2;
  size_t found = 0;
  const double lat = latitude * M_PI / 180, lon = longitude * M_PI / 180;
  const double tx = std::cos(lat) * std::sin(lon), ty = -std::sin(lat), tz = std::cos(lat) * std::cos(lon);
  for (int row = 0; row < kSide; ++row)
    for (int column = 0; column < 6 * kSide; ++column) {
      double x, y, z;
      earthtexture::TexelDirection(column / kSide, column % kSide, row, kSide, x, y, z);
      const double dot = (x * tx + y * ty + z * tz) / std::sqrt(x * x + y * y + z * z);
      if (dot > best) best = dot, found = static_cast<size_t>(row) * 6 * kSide + column;
    }
  return found;
}

std::vector<std::vector<LonLat>> Box(double west, double south, double east, double north) {
  return {{{west, south}, {east, south}, {east, north}, {west, north}}};
}

TEST(CountryMap, BordersDecideAndHolesStaySea) {
  // A country with a hole (another country inside it), a second country, an area without a
  // code whose cities belong to the second country, and an area of a country without cities.
  auto first = Box(0, 40, 20, 60);
  first.push_back({{8, 48}, {12, 48}, {12, 52}, {8, 52}});  // the hole
  const auto inner = Box(8.5, 48.5, 11.5, 51.5);
  const auto second = Box(-100, 30, -80, 45);
  const auto uncoded = Box(-79, 30, -70, 45);
  const auto empty = Box(100, -10, 120, 10);
  const std::vector<CountryArea> areas{{82, &first}, {214, &second}, {0, &uncoded}, {7, &empty}, {0, &inner}};
  const std::vector<CityPlace> cities{{214, 40, -75}, {214, 41, -74}, {82, 41, -73}, {5, 50, 10}};
  const CountryMap map = BuildCountryMap(areas, cities, kSide);
  // Numbers in increasing order of the identifiers.
  EXPECT_EQ((std::vector<uint32_t>{5, 7, 82, 214}), map.ids);
  EXPECT_EQ(3, map.numbers[TexelAt(56, 4)]);
  EXPECT_EQ(4, map.numbers[TexelAt(38, -90)]);
  EXPECT_EQ(4, map.numbers[TexelAt(38, -74)]);   // the uncoded area: most of its cities are 214's
  EXPECT_EQ(1, map.numbers[TexelAt(50, 10)]);    // the inner area, inside the hole
  EXPECT_EQ(2, map.numbers[TexelAt(0, 110)]);
  EXPECT_EQ(0, map.numbers[TexelAt(-30, -120)]);  // sea
  EXPECT_EQ(0, map.numbers[TexelAt(20, 10)]);
}

TEST(CountryMap, SmallCountriesAndTheDateLine) {
  // A country of 1 x 2 degrees still covers texels; a ring that crosses the 180th meridian
  // (from 170 east to 170 west) fills both sides and nothing in between.
  const auto small = Box(8, 46, 10, 47);
  const std::vector<std::vector<LonLat>> across{{{170, -20}, {-170, -20}, {-170, -10}, {170, -10}}};
  const std::vector<CountryArea> areas{{1, &small}, {2, &across}};
  const CountryMap map = BuildCountryMap(areas, {}, 256);
  size_t texels = 0;
  for (uint8_t number : map.numbers) texels += number == 1;
  EXPECT_GE(texels, 6u);
  EXPECT_LE(texels, 40u);
  size_t crossing = 0;
  for (uint8_t number : map.numbers) crossing += number == 2;
  auto at = [&](double latitude, double longitude) {
    const double lat = latitude * M_PI / 180, lon = longitude * M_PI / 180;
    const double tx = std::cos(lat) * std::sin(lon), ty = -std::sin(lat), tz = std::cos(lat) * std::cos(lon);
    double best = -2;
    size_t found = 0;
    for (int row = 0; row < 256; ++row)
      for (int column = 0; column < 6 * 256; column += 1) {
        double x, y, z;
        earthtexture::TexelDirection(column / 256, column % 256, row, 256, x, y, z);
        const double dot = (x * tx + y * ty + z * tz) / std::sqrt(x * x + y * y + z * z);
        if (dot > best) best = dot, found = static_cast<size_t>(row) * 6 * 256 + column;
      }
    return map.numbers[found];
  };
  EXPECT_EQ(2, at(-15, 175));
  EXPECT_EQ(2, at(-15, -175));
  EXPECT_EQ(0, at(-15, 0));
  EXPECT_EQ(0, at(-15, 160));
  EXPECT_LT(crossing, 3000u);  // 20 x 10 degrees (some 1,600 texels), not a band round the globe
}

TEST(CountryMap, AtMost255CountriesTheOnesWithTheMostCities) {
  // 300 countries of one square degree each; country i has i cities.
  std::vector<std::vector<std::vector<LonLat>>> boxes;
  std::vector<CityPlace> cities;
  for (uint32_t i = 1; i <= 300; ++i) {
    const double west = -150.0 + (i % 30) * 10, south = -60.0 + (i / 30) * 10;
    boxes.push_back(Box(west, south, west + 1, south + 1));
    for (uint32_t k = 0; k < i; ++k) cities.push_back({i, south + 0.5, west + 0.5});
  }
  std::vector<CountryArea> areas;
  for (uint32_t i = 1; i <= 300; ++i) areas.push_back({i, &boxes[i - 1]});
  const CountryMap map = BuildCountryMap(areas, cities, kSide);
  ASSERT_EQ(255u, map.ids.size());
  EXPECT_EQ(46u, map.ids.front());
  EXPECT_EQ(300u, map.ids.back());
}

}  // namespace
}  // namespace globeskin
