// Time-zone boundaries as the tz-lookup data package keeps them: a quadtree over the globe,
// 48 x 24 tiles at the top, each tile either one zone or four children, down to the depth the
// borders need. Each node is two characters of one text; a value below the number of leaves
// names a child block, the rest name zones.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class ZoneBoundaries {
 public:
  // Reads the package's tz.js. Throws std::runtime_error when its tree or zone list is missing.
  static ZoneBoundaries Load(const std::filesystem::path& file);
  ZoneBoundaries(std::string tree, std::vector<std::string> zones);

  // The zone at a point (degrees), "" when the tree does not end in a zone there.
  std::string ZoneAt(double latitude, double longitude) const;

 private:
  std::string tree_;
  std::vector<std::string> zones_;
};
