/*
 * Reads a TopoJSON topology into country shapes. The shared arcs are decoded once from quantized,
 * delta-encoded positions into degrees. Each Polygon or MultiPolygon geometry then stitches its
 * rings from those arcs by index, where a negative index means the arc reversed. Geometries of
 * other types are dropped, so the result can hold fewer shapes than the object has geometries.
 * Errors from the JSON library while walking the topology are rethrown as std::runtime_error
 * carrying the file name.
 */
#include "country_borders.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace globeskin {
namespace {

using Json = nlohmann::json;

// Arcs are delta-encoded quantized positions; the transform turns them into degrees.
std::vector<std::vector<LonLat>> DecodeArcs(const Json& topology) {
  // at throws when the topology has no transform, so only quantized files are read; the caller's
  // catch turns that Json::exception into runtime_error.
  const Json& transform = topology.at("transform");
  const double sx = transform.at("scale").at(0).get<double>(), sy = transform.at("scale").at(1).get<double>();
  const double tx = transform.at("translate").at(0).get<double>(), ty = transform.at("translate").at(1).get<double>();
  std::vector<std::vector<LonLat>> arcs;
  for (const Json& arc : topology.at("arcs")) {
    std::vector<LonLat> points;
    double x = 0, y = 0;
    for (const Json& position : arc) {
      x += position.at(0).get<double>();
      y += position.at(1).get<double>();
      // Example: scale (0.1, 0.1) and translate (-180, -90), with positions [1800, 900] then [10,
      // -5], give (0, 0) then (1, -0.5) degrees.
      points.push_back({x * sx + tx, y * sy + ty});
    }
    arcs.push_back(std::move(points));
  }
  return arcs;
}

// Example: arcs [p, q, r] and [r, s, p] with indexes [0, 1] give p, q, r, s, p, because the shared
// r is taken once.
std::vector<LonLat> Ring(const Json& indexes, const std::vector<std::vector<LonLat>>& arcs) {
  std::vector<LonLat> ring;
  for (const Json& value : indexes) {
    const long long index = value.get<long long>();
    const bool reversed = index < 0;
    // A negative index n stands for arc ~n reversed: -1 is arc 0 and -3 is arc 2.
    const size_t arc = static_cast<size_t>(reversed ? ~index : index);
    // This is not a Json::exception, so it leaves ReadTopoJsonCountries without the file name
    // added.
    if (arc >= arcs.size()) throw std::runtime_error("arc index out of range");
    const std::vector<LonLat>& points = arcs[arc];
    // Consecutive arcs share their joining point.
    const size_t skip = ring.empty() ? 0 : 1;
    // A reversed arc is walked from its end; with skip 1 the loop starts one point earlier and
    // drops the arc's last point, which is the joining point.
    if (reversed)
      for (size_t i = points.size() - skip; i-- > 0;) ring.push_back(points[i]);
    else
      ring.insert(ring.end(), points.begin() + static_cast<std::ptrdiff_t>(std::min(skip, points.size())), points.end());
  }
  return ring;
}

}  // namespace

std::vector<CountryShape> ReadTopoJsonCountries(const std::filesystem::path& file, const std::string& object) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  // Parsing with exceptions off yields a discarded value on bad JSON, and the check below reports
  // it.
  const Json topology = Json::parse(in, nullptr, false);
  if (topology.is_discarded() || !topology.is_object() || topology.value("type", "") != "Topology")
    throw std::runtime_error(file.string() + " is not a TopoJSON topology");
  try {
    const std::vector<std::vector<LonLat>> arcs = DecodeArcs(topology);
    std::vector<CountryShape> shapes;
    for (const Json& geometry : topology.at("objects").at(object).at("geometries")) {
      CountryShape shape;
      // Only a string id is kept; a numeric or missing id leaves numericCode empty.
      if (auto id = geometry.find("id"); id != geometry.end() && id->is_string()) shape.numericCode = id->get<std::string>();
      if (auto properties = geometry.find("properties"); properties != geometry.end() && properties->is_object())
        shape.name = properties->value("name", "");
      const std::string type = geometry.value("type", "");
      if (type == "Polygon") {
        for (const Json& ring : geometry.at("arcs")) shape.rings.push_back(Ring(ring, arcs));
      } else if (type == "MultiPolygon") {
        for (const Json& polygon : geometry.at("arcs"))
          for (const Json& ring : polygon) shape.rings.push_back(Ring(ring, arcs));
      } else {
        continue;
      }
      shapes.push_back(std::move(shape));
    }
    return shapes;
  } catch (const Json::exception& error) {
    throw std::runtime_error(file.string() + ": " + error.what());
  }
}

}  // namespace globeskin
