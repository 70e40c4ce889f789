// The country image: land texels take the number of the nearest city's country within reach,
// sea and far-away land stay 0, and numbers follow the order of the country list.
#include "country_map.h"
#include "earth_texture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace globeskin {
namespace {

constexpr int kSide = 32;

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

TEST(CountryMap, NearestCityWithinReachDecides) {
  const std::vector<CityPlace> cities{{82, 52.5, 13.4}, {214, 40.7, -74.0}, {999, 0, 100}};
  std::vector<bool> land(static_cast<size_t>(6 * kSide) * kSide, true);
  land[TexelAt(48.9, 2.3)] = false;  // a sea texel in the middle of the first country's reach
  const CountryMap map = BuildCountryMap(cities, {214, 82}, land, kSide);
  EXPECT_EQ((std::vector<uint32_t>{214, 82}), map.ids);
  EXPECT_EQ(2, map.numbers[TexelAt(51, 10)]);
  EXPECT_EQ(1, map.numbers[TexelAt(42, -76)]);
  EXPECT_EQ(0, map.numbers[TexelAt(48.9, 2.3)]);
  EXPECT_EQ(0, map.numbers[TexelAt(-30, -120)]);  // no city within 12 degrees
  EXPECT_EQ(0, map.numbers[TexelAt(0, 100)]);     // a country not in the list
}

TEST(CountryMap, AtMost255CountriesAndSeaColours) {
  std::vector<uint32_t> ids;
  for (uint32_t i = 1; i <= 300; ++i) ids.push_back(i);
  const CountryMap map = BuildCountryMap({}, ids, std::vector<bool>(static_cast<size_t>(6 * kSide) * kSide, false), kSide);
  EXPECT_EQ(255u, map.ids.size());
  EXPECT_TRUE(IsSea(10, 30, 90));
  EXPECT_FALSE(IsSea(90, 120, 60));
  EXPECT_FALSE(IsSea(240, 240, 245));  // ice
}

}  // namespace
}  // namespace globeskin
