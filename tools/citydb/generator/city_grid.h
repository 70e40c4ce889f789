// Places in cells of one degree, for the nearest-place questions of the generator.
#pragma once

#include "source_data.h"

#include <functional>
#include <vector>

class CityGrid {
 public:
  // Place i stands at points[i].
  explicit CityGrid(const std::vector<GeoPoint>& points);

  // The nearest place to `at` for which `accept` holds, within `reachKm` (any distance when
  // reachKm is 0); -1 when there is none. Ties go to the lower number.
  int Nearest(const GeoPoint& at, double reachKm, const std::function<bool(int)>& accept) const;
  // Every place within reachKm of `at`.
  std::vector<int> Within(const GeoPoint& at, double reachKm) const;

 private:
  static constexpr int kColumns = 360, kRows = 180;
  static int Row(double latitude);
  static int Column(double longitude);
  const std::vector<int>& Cell(int row, int column) const;
  void Visit(const GeoPoint& at, double reachKm, const std::function<void(int, double)>& visit) const;

  const std::vector<GeoPoint>& points_;
  std::vector<std::vector<int>> cells_;
};
