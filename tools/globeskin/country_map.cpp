#include "country_map.h"

#include "earth_texture.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace globeskin {
namespace {

constexpr double kDegree = M_PI / 180.0;
constexpr int kCellDegrees = 5;
constexpr int kColumns = 360 / kCellDegrees, kRows = 180 / kCellDegrees;

struct Placed {
  double x, y, z;
  int number;
};

}  // namespace

bool IsSea(int red, int green, int blue) { return blue > red + 20 && blue >= green; }

CountryMap BuildCountryMap(const std::vector<CityPlace>& cities, const std::vector<uint32_t>& countryIds,
                           const std::vector<bool>& land, int side, double reachDegrees) {
  CountryMap map;
  std::map<uint32_t, int> numbers;
  for (uint32_t id : countryIds) {
    if (map.ids.size() >= 255) break;
    if (numbers.emplace(id, static_cast<int>(map.ids.size()) + 1).second) map.ids.push_back(id);
  }
  // Cities in cells of 5 degrees, so that a texel looks only at the cells within reach.
  std::vector<std::vector<Placed>> cells(static_cast<size_t>(kColumns) * kRows);
  for (const CityPlace& city : cities) {
    const auto found = numbers.find(city.country);
    if (found == numbers.end()) continue;
    const double lat = city.latitude * kDegree, lon = city.longitude * kDegree;
    const int row = std::clamp(static_cast<int>((90 - city.latitude) / kCellDegrees), 0, kRows - 1);
    const int column = std::clamp(static_cast<int>((city.longitude + 180) / kCellDegrees), 0, kColumns - 1);
    cells[static_cast<size_t>(row) * kColumns + column].push_back(
        Placed{std::cos(lat) * std::sin(lon), -std::sin(lat), std::cos(lat) * std::cos(lon), found->second});
  }
  const double minimumDot = std::cos(reachDegrees * kDegree);
  const int width = 6 * side;
  map.numbers.assign(static_cast<size_t>(width) * side, 0);
  for (int row = 0; row < side; ++row)
    for (int column = 0; column < width; ++column) {
      const size_t at = static_cast<size_t>(row) * width + column;
      if (!land[at]) continue;
      double x, y, z;
      earthtexture::TexelDirection(column / side, column % side, row, side, x, y, z);
      const double length = std::sqrt(x * x + y * y + z * z);
      x /= length, y /= length, z /= length;
      const double latitude = -std::asin(y) / kDegree, longitude = std::atan2(x, z) / kDegree;
      // Near the poles a cell spans little longitude: look at every column there.
      const int rowReach = static_cast<int>(std::ceil(reachDegrees / kCellDegrees)) + 1;
      const double cosLat = std::max(std::cos(latitude * kDegree), 0.05);
      const int columnReach = std::min(kColumns / 2, static_cast<int>(std::ceil(reachDegrees / cosLat / kCellDegrees)) + 1);
      const int cellRow = std::clamp(static_cast<int>((90 - latitude) / kCellDegrees), 0, kRows - 1);
      const int cellColumn = std::clamp(static_cast<int>((longitude + 180) / kCellDegrees), 0, kColumns - 1);
      double best = minimumDot;
      int number = 0;
      for (int r = std::max(0, cellRow - rowReach); r <= std::min(kRows - 1, cellRow + rowReach); ++r)
        for (int dc = -columnReach; dc <= columnReach; ++dc) {
          const int c = ((cellColumn + dc) % kColumns + kColumns) % kColumns;
          for (const Placed& city : cells[static_cast<size_t>(r) * kColumns + c]) {
            const double dot = city.x * x + city.y * y + city.z * z;
            if (dot > best) best = dot, number = city.number;
          }
        }
      map.numbers[at] = static_cast<uint8_t>(number);
    }
  return map;
}

}  // namespace globeskin
