/*
 * Answers which time zone holds a point from the tz.js lookup tree: Load pulls the tree string and
 * the zone-name list out of the script, the constructor checks their shape, and ZoneAt descends
 * the tree. The top level is a fixed grid of tiles with two characters each; a tile either names a
 * zone or points to a block of four children stored after the grid, and each step down quarters
 * the tile until a zone is reached.
 */
#include "zone_boundaries.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

constexpr int kColumns = 48, kRows = 24;
// Node values are 56 * first + second - 1995 over printable characters; values from kLeafBase
// on are zones (counted from the end of the zone list), lower ones child blocks.
constexpr int kLeafBase = 3136;
constexpr size_t kChildrenStart = 2 * kColumns * kRows;

}  // namespace

ZoneBoundaries ZoneBoundaries::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // var X="<tree>",T=["zone",...]
  const size_t treeAt = text.find("=\"");
  const size_t treeEnd = treeAt == std::string::npos ? treeAt : text.find('"', treeAt + 2);
  const size_t listAt = treeEnd == std::string::npos ? treeEnd : text.find("=[", treeEnd);
  const size_t listEnd = listAt == std::string::npos ? listAt : text.find(']', listAt);
  if (listEnd == std::string::npos) throw std::runtime_error(file.string() + " holds no zone tree");
  std::vector<std::string> zones;
  for (size_t at = listAt + 2; at < listEnd;) {
    const size_t open = text.find('"', at);
    if (open == std::string::npos || open >= listEnd) break;
    const size_t close = text.find('"', open + 1);
    if (close == std::string::npos || close > listEnd) break;
    zones.push_back(text.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  return ZoneBoundaries(text.substr(treeAt + 2, treeEnd - treeAt - 2), std::move(zones));
}

ZoneBoundaries::ZoneBoundaries(std::string tree, std::vector<std::string> zones)
    : tree_(std::move(tree)), zones_(std::move(zones)) {
  // The tree must hold at least the whole top grid, and the zone count must fit below kLeafBase,
  // since ZoneAt maps leaf values to names by counting back from it.
  if (tree_.size() < kChildrenStart || zones_.empty() || zones_.size() > kLeafBase)
    throw std::runtime_error("zone tree of an unknown shape");
}

std::string ZoneBoundaries::ZoneAt(double latitude, double longitude) const {
  if (!(latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180)) return "";
  if (latitude >= 90) return "Etc/GMT";
  const int leaves = static_cast<int>(zones_.size());
  auto node = [&](size_t at) -> int {
    if (at + 1 >= tree_.size()) return -1;
    return 56 * static_cast<unsigned char>(tree_[at]) + static_cast<unsigned char>(tree_[at + 1]) - 1995;
  };
  // The divisors just above 360 and 180 keep longitude 180 in column 47 and latitude -90 in row
  // 23, inside the grid.
  double x = kColumns * (180 + longitude) / 360.00000000000006;
  double y = kRows * (90 - latitude) / 180.00000000000003;
  int column = static_cast<int>(x), row = static_cast<int>(y);
  // Each top-level tile takes two characters, row by row.
  int value = node(2 * (static_cast<size_t>(kColumns) * row + column));
  int block = -1;
  // Each step halves the tile: the fraction within it decides which of the four children.
  for (int depth = 0; value >= 0 && value + leaves < kLeafBase; ++depth) {
    // The depth cap stops a malformed tree from looping without end.
    if (depth > 64) return "";
    // Each value is an offset from the current block; starting at -1 makes the first value v land
    // on block v.
    block += value + 1;
    // The doubled fraction inside the tile picks a half, 0 or 1, for row and column, so the child
    // sits at 8 * block + 4 * row + 2 * column past the grid.
    y = 2 * (y - row), row = static_cast<int>(y);
    x = 2 * (x - column), column = static_cast<int>(x);
    value = node(8 * static_cast<size_t>(block) + 4 * row + 2 * column + kChildrenStart);
  }
  if (value < 0) return "";
  // Leaves count back from kLeafBase: the value kLeafBase - 1 names the last zone of the list.
  const int zone = value + leaves - kLeafBase;
  return zone >= 0 && zone < leaves ? zones_[zone] : "";
}
