// A tiny anti-aliased painter for the Today skins: shapes in a square of side 1 are painted in
// order (later over earlier) and sampled 4 x 4 per pixel, so every picture scales to any size.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace todayskin {

struct Colour {
  uint8_t r, g, b;
};

// Each shape answers whether a point (x right, y down, both 0..1 over the picture) is inside.
using Inside = std::function<bool(double x, double y)>;

Inside Circle(double cx, double cy, double radius);
Inside Ring(double cx, double cy, double inner, double outer);
// A line with round ends and the given half width.
Inside Capsule(double x0, double y0, double x1, double y1, double halfWidth);
Inside Polygon(std::vector<std::pair<double, double>> points);
Inside Rectangle(double left, double top, double right, double bottom);

class Picture {
 public:
  void Add(Inside shape, Colour colour) { m_layers.push_back({std::move(shape), colour}); }
  void Append(const Picture& other);

  // RGBA rows, top first, the colour of the covered samples averaged and alpha = coverage.
  std::vector<uint8_t> Render(int width, int height) const;

 private:
  struct Layer {
    Inside shape;
    Colour colour;
  };
  std::vector<Layer> m_layers;
};

}  // namespace todayskin
