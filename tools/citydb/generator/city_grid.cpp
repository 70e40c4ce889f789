#include "city_grid.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kKmPerDegree = 111.19;
}

CityGrid::CityGrid(const std::vector<GeoPoint>& points) : points_(points), cells_(static_cast<size_t>(kColumns) * kRows) {
  for (size_t i = 0; i < points.size(); ++i)
    cells_[static_cast<size_t>(Row(points[i].latitude)) * kColumns + Column(points[i].longitude)].push_back(static_cast<int>(i));
}

int CityGrid::Row(double latitude) { return std::clamp(static_cast<int>(std::floor(90 - latitude)), 0, kRows - 1); }
int CityGrid::Column(double longitude) { return std::clamp(static_cast<int>(std::floor(longitude + 180)), 0, kColumns - 1); }

const std::vector<int>& CityGrid::Cell(int row, int column) const {
  return cells_[static_cast<size_t>(row) * kColumns + ((column % kColumns) + kColumns) % kColumns];
}

void CityGrid::Visit(const GeoPoint& at, double reachKm, const std::function<void(int, double)>& visit) const {
  // The cells that can hold a point within reach: the rows the reach spans, and the columns it
  // spans at the highest latitude among those rows (where a degree of longitude is shortest).
  const double reachDegrees = reachKm / kKmPerDegree;
  const int rows = static_cast<int>(std::ceil(reachDegrees)) + 1;
  const double highest = std::min(89.0, std::fabs(at.latitude) + reachDegrees + 1);
  const double columnsNeeded = std::ceil(reachDegrees / std::cos(highest * M_PI / 180)) + 1;
  const int columns = columnsNeeded >= kColumns / 2 ? kColumns / 2 : static_cast<int>(columnsNeeded);
  const int row = Row(at.latitude), column = Column(at.longitude);
  for (int r = std::max(0, row - rows); r <= std::min(kRows - 1, row + rows); ++r)
    for (int c = column - columns; c < column + columns + (columns == kColumns / 2 ? 0 : 1); ++c)
      for (int i : Cell(r, c)) {
        const double km = DistanceKm(at, points_[i]);
        if (km <= reachKm) visit(i, km);
      }
}

int CityGrid::Nearest(const GeoPoint& at, double reachKm, const std::function<bool(int)>& accept) const {
  int best = -1;
  double bestKm = 0;
  auto consider = [&](int i, double km) {
    if (!accept(i)) return;
    if (best < 0 || km < bestKm || (km == bestKm && i < best)) best = i, bestKm = km;
  };
  if (reachKm > 0) {
    Visit(at, reachKm, consider);
    return best;
  }
  // Any distance: widen the reach until something is found, then look once more at everything
  // as near as that (a wider window can hold a nearer place than the one found first).
  for (double reach = 50; reach < 40000 && best < 0; reach *= 4) Visit(at, reach, consider);
  if (best >= 0) Visit(at, bestKm, consider);
  return best;
}

std::vector<int> CityGrid::Within(const GeoPoint& at, double reachKm) const {
  std::vector<int> found;
  Visit(at, reachKm, [&](int i, double) { found.push_back(i); });
  std::sort(found.begin(), found.end());
  return found;
}
