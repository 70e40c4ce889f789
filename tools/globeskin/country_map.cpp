#include "country_map.h"

#include "earth_texture.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace globeskin {
namespace {

constexpr double kDegree = M_PI / 180.0;
constexpr size_t kMaxCountries = 255;

// Area numbers (index + 1) per cell of an equirectangular raster, rows from the north.
class AreaRaster {
 public:
  explicit AreaRaster(int width) : width_(width), height_(width / 2), cells_(static_cast<size_t>(width_) * height_, 0) {}

  // Even-odd fill over all the rings (holes included): a cell belongs to the area when its centre
  // does. A ring that
  // crosses the 180th meridian is followed continuously (longitudes past 180) and filled again
  // one turn to the west or east, so each side of the meridian gets its part.
  void Fill(uint16_t area, const std::vector<std::vector<LonLat>>& rings) {
    std::vector<std::pair<int, double>> crossings;  // row, x
    for (const std::vector<LonLat>& ring : rings) {
      if (ring.size() < 3) continue;
      std::vector<LonLat> path(ring);
      double west = path[0].longitude, east = west;
      for (size_t i = 1; i < path.size(); ++i) {
        double longitude = path[i].longitude;
        while (longitude - path[i - 1].longitude > 180) longitude -= 360;
        while (longitude - path[i - 1].longitude < -180) longitude += 360;
        path[i].longitude = longitude;
        west = std::min(west, longitude), east = std::max(east, longitude);
      }
      // A ring around a pole (Antarctica's) does not close after unwrapping: it is closed along
      // the pole's own latitude.
      if (std::fabs(path.back().longitude - path.front().longitude) > 180) {
        double latitudes = 0;
        for (const LonLat& point : path) latitudes += point.latitude;
        const double pole = latitudes < 0 ? -90 : 90;
        const double from = path.back().longitude, to = path.front().longitude;
        path.push_back({from, pole});
        path.push_back({to, pole});
      }
      for (double shift : {0.0, 360.0, -360.0}) {
        if ((shift > 0 && west >= -180) || (shift < 0 && east <= 180)) continue;
        for (size_t i = 0; i < path.size(); ++i) {
          const LonLat& a = path[i];
          const LonLat& b = path[(i + 1) % path.size()];
          const double ax = X(a.longitude + shift), ay = Y(a.latitude), bx = X(b.longitude + shift), by = Y(b.latitude);
          if (ay == by) continue;
          const double top = std::min(ay, by), bottom = std::max(ay, by);
          // Rows whose centre line (row + 0.5) lies in [top, bottom).
          for (int row = std::max(0, static_cast<int>(std::ceil(top - 0.5))); row < height_; ++row) {
            const double y = row + 0.5;
            if (y >= bottom) break;
            crossings.emplace_back(row, ax + (y - ay) * (bx - ax) / (by - ay));
          }
        }
      }
    }
    std::sort(crossings.begin(), crossings.end());
    FillBetween(area, crossings);
  }

  void FillBetween(uint16_t area, const std::vector<std::pair<int, double>>& crossings) {
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      if (crossings[i].first != crossings[i + 1].first) {  // an odd count on a row: skip its last
        --i;
        continue;
      }
      // Coordinates outside the raster (or not numbers) are held to its edges before they become cells.
      auto edge = [this](double x) { return x >= -1 ? (x <= width_ + 1 ? x : width_ + 1.0) : -1.0; };
      const int row = crossings[i].first;
      const int from = std::max(0, static_cast<int>(std::ceil(edge(crossings[i].second) - 0.5)));
      const int to = std::min(width_ - 1, static_cast<int>(std::ceil(edge(crossings[i + 1].second) - 0.5)) - 1);
      for (int column = from; column <= to; ++column) cells_[static_cast<size_t>(row) * width_ + column] = area;
    }
  }

  uint16_t At(double latitude, double longitude) const {
    const int row = std::clamp(static_cast<int>(Y(latitude)), 0, height_ - 1);
    const int column = std::clamp(static_cast<int>(X(longitude)), 0, width_ - 1);
    return cells_[static_cast<size_t>(row) * width_ + column];
  }

 private:
  double X(double longitude) const { return (longitude + 180) / 360 * width_; }
  double Y(double latitude) const { return (90 - latitude) / 180 * height_; }

  int width_, height_;
  std::vector<uint16_t> cells_;
};

}  // namespace

CountryMap BuildCountryMap(const std::vector<CountryArea>& areas, const std::vector<CityPlace>& cities, int side,
                           int rasterWidth) {
  AreaRaster raster(rasterWidth);
  const size_t count = std::min<size_t>(areas.size(), 0xFFFF);
  for (size_t i = 0; i < count; ++i)
    if (areas[i].rings) raster.Fill(static_cast<uint16_t>(i + 1), *areas[i].rings);

  // Cities per country, and per area without a country the cities inside it by country.
  std::map<uint32_t, size_t> citiesOf;
  std::vector<std::map<uint32_t, size_t>> inside(count);
  for (const CityPlace& city : cities) {
    ++citiesOf[city.country];
    if (const uint16_t area = raster.At(city.latitude, city.longitude); area && !areas[area - 1].country)
      ++inside[area - 1][city.country];
  }
  std::vector<uint32_t> countryOfArea(count, 0);
  for (size_t i = 0; i < count; ++i) {
    countryOfArea[i] = areas[i].country;
    size_t most = 0;
    if (!countryOfArea[i])
      for (const auto& [country, n] : inside[i])
        if (n > most) countryOfArea[i] = country, most = n;
  }

  // Which countries keep a number: those with the most cities when there are too many.
  std::vector<uint32_t> present;
  for (uint32_t country : countryOfArea)
    if (country) present.push_back(country);
  std::sort(present.begin(), present.end());
  present.erase(std::unique(present.begin(), present.end()), present.end());
  if (present.size() > kMaxCountries) {
    std::stable_sort(present.begin(), present.end(), [&](uint32_t a, uint32_t b) { return citiesOf[a] > citiesOf[b]; });
    present.resize(kMaxCountries);
    std::sort(present.begin(), present.end());
  }
  CountryMap map;
  map.ids = present;
  std::map<uint32_t, uint8_t> numbers;
  for (size_t n = 0; n < present.size(); ++n) numbers[present[n]] = static_cast<uint8_t>(n + 1);
  std::vector<uint8_t> numberOfArea(count, 0);
  for (size_t i = 0; i < count; ++i)
    if (auto found = numbers.find(countryOfArea[i]); found != numbers.end()) numberOfArea[i] = found->second;

  const int width = 6 * side;
  map.numbers.assign(static_cast<size_t>(width) * side, 0);
  for (int row = 0; row < side; ++row)
    for (int column = 0; column < width; ++column) {
      double x, y, z;
      earthtexture::TexelDirection(column / side, column % side, row, side, x, y, z);
      const double length = std::sqrt(x * x + y * y + z * z);
      const double latitude = -std::asin(y / length) / kDegree, longitude = std::atan2(x, z) / kDegree;
      if (const uint16_t area = raster.At(latitude, longitude))
        map.numbers[static_cast<size_t>(row) * width + column] = numberOfArea[area - 1];
    }
  return map;
}

}  // namespace globeskin
