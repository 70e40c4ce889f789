// Turns an equirectangular picture of the earth into the globe's surface strip: six square
// faces of side s side by side (back, west, front, east, south, north), each texel sampled
// where the renderer will look it up.
#pragma once

#include <cstdint>
#include <vector>

namespace earthtexture {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows top first, three bytes a pixel
};

// The world direction (x right, y down = south, z towards the viewer at longitude 0) that
// texel (column, row from the top) of face `face` stands for, in a strip of face side `side`.
void TexelDirection(int face, int column, int row, int side, double& x, double& y, double& z);

// RGBA rows, top first, 6 x side wide and side high; bilinear samples of the source.
std::vector<uint8_t> BuildStrip(const Picture& equirectangular, int side);

}  // namespace earthtexture
