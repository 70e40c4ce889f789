#include "earth_texture.h"

#include <algorithm>
#include <cmath>

namespace earthtexture {

void TexelDirection(int face, int column, int row, int side, double& x, double& y, double& z) {
  // the renderer reads column (s + u (s - 1)) / 2 and row (s + v (s - 1)) / 2 of the face, with
  // u and v the two minor coordinates over the major one
  const double u = (2.0 * column + 1.0 - side) / (side - 1.0);
  const double v = (2.0 * row + 1.0 - side) / (side - 1.0);
  switch (face) {
    case 0: x = -u; y = v; z = -1; break;   // z < 0: u = -x
    case 1: x = -1; y = v; z = u; break;    // x < 0: u = z
    case 2: x = u; y = v; z = 1; break;     // z >= 0: u = x
    case 3: x = 1; y = v; z = -u; break;    // x >= 0: u = -z
    case 4: x = -v; y = 1; z = -u; break;   // y >= 0: u = -z, v = -x
    default: x = -v; y = -1; z = -u; break; // y < 0
  }
}

namespace {

void Sample(const Picture& p, double lat, double lon, uint8_t* out) {
  const double fx = (lon + M_PI) / (2 * M_PI) * p.width - 0.5;
  const double fy = (M_PI / 2 - lat) / M_PI * p.height - 0.5;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const double ax = fx - x0, ay = fy - y0;
  auto at = [&](int x, int y, int c) {
    x = ((x % p.width) + p.width) % p.width;  // longitude wraps
    y = std::clamp(y, 0, p.height - 1);
    return p.rgb[(static_cast<size_t>(y) * p.width + x) * 3 + c];
  };
  for (int c = 0; c < 3; ++c) {
    const double top = at(x0, y0, c) * (1 - ax) + at(x0 + 1, y0, c) * ax;
    const double bottom = at(x0, y0 + 1, c) * (1 - ax) + at(x0 + 1, y0 + 1, c) * ax;
    out[c] = static_cast<uint8_t>(std::clamp(top * (1 - ay) + bottom * ay + 0.5, 0.0, 255.0));
  }
  out[3] = 255;
}

}  // namespace

std::vector<uint8_t> BuildStrip(const Picture& source, int side) {
  const int width = 6 * side;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * side * 4);
  for (int face = 0; face < 6; ++face)
    for (int row = 0; row < side; ++row)
      for (int column = 0; column < side; ++column) {
        double x, y, z;
        TexelDirection(face, column, row, side, x, y, z);
        const double length = std::sqrt(x * x + y * y + z * z);
        const double lat = -std::asin(y / length), lon = std::atan2(x, z);
        Sample(source, lat, lon,
               &rgba[(static_cast<size_t>(row) * width + face * side + column) * 4]);
      }
  return rgba;
}

}  // namespace earthtexture
