/*
 * Draws the condition pictures. Each condition code becomes a list of layers, each a shape test in
 * cell units with a colour. DrawConditionStrip samples every pixel 4 × 4 times, and the last layer
 * that contains a sample gives its colour. The helpers push layers in the order they are called,
 * so that order decides what covers what: a sun added before a cloud is partly hidden by it, and a
 * cloud's outline sits under its fill. The cells are stacked top-down in code order in one RGBA
 * buffer.
 */
#include "weather_icons.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace nimbraskin {
namespace {

struct Colour {
  float r, g, b;
};

// A shape in cell units (0..1 across and down) and its colour; later layers cover earlier ones.
struct Layer {
  // Takes x and y in cell units, 0 to 1.
  std::function<bool(float, float)> inside;
  Colour colour;
};

const Colour kSun{1.0f, 0.80f, 0.15f}, kHot{1.0f, 0.45f, 0.10f}, kMoon{0.95f, 0.93f, 0.75f};
const Colour kCloud{0.97f, 0.98f, 1.0f}, kGreyCloud{0.72f, 0.75f, 0.80f}, kDarkCloud{0.45f, 0.48f, 0.55f};
const Colour kRain{0.35f, 0.65f, 1.0f}, kSnow{1.0f, 1.0f, 1.0f}, kHail{0.85f, 0.90f, 0.95f};
const Colour kBolt{1.0f, 0.90f, 0.20f}, kHaze{0.80f, 0.80f, 0.78f}, kOutline{0.20f, 0.25f, 0.35f};

// Compares squared distances, so no square root is needed, and points on the rim count as inside.
bool InDisc(float x, float y, float cx, float cy, float r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }

// Distance from a point to a segment.
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  // t is the point's projection onto the segment, clamped to 0..1, so points beyond an end are
  // measured to that end. The ends must differ, which holds for every segment passed here.
  const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  const float px = ax + t * dx - x, py = ay + t * dy - y;
  return std::sqrt(px * px + py * py);
}

void AddSun(std::vector<Layer>& layers, float cx, float cy, float r, Colour colour) {
  layers.push_back({[=](float x, float y) {
                      if (InDisc(x, y, cx, cy, r)) return true;
                      // Eight rays, one every π/4. Each is a stroke from 1.3r to 1.75r out from
                      // the centre, within 0.13r on either side. For r = 0.22 the rays run from
                      // 0.286 to 0.385 out.
                      for (int i = 0; i < 8; ++i) {
                        const float a = static_cast<float>(i) * 3.14159265f / 4;
                        const float c = std::cos(a), s = std::sin(a);
                        if (SegmentDistance(x, y, cx + c * r * 1.3f, cy + s * r * 1.3f, cx + c * r * 1.75f,
                                            cy + s * r * 1.75f) < r * 0.13f)
                          return true;
                      }
                      return false;
                    },
                    colour});
}

void AddMoon(std::vector<Layer>& layers, float cx, float cy, float r) {
  // A crescent: the disc minus a disc of radius 0.85r moved 0.55r right and 0.35r up.
  layers.push_back({[=](float x, float y) { return InDisc(x, y, cx, cy, r) && !InDisc(x, y, cx + r * 0.55f, cy - r * 0.35f, r * 0.85f); },
                    kMoon});
}

// A cloud of three puffs on a flat base, its left edge at `left`, its base at `base`, `w` wide;
// drawn over a slightly larger dark copy so that it stands out from what lies behind.
void AddCloud(std::vector<Layer>& layers, float left, float base, float w, Colour colour) {
  // shape(grow) builds the same cloud with every radius widened by grow. The outline copy uses
  // 0.025, so a 0.025-wide ring of kOutline shows around the fill.
  auto shape = [=](float grow) {
    return [=](float x, float y) {
      const float h = w * 0.5f;
      if (InDisc(x, y, left + w * 0.28f, base - h * 0.38f, w * 0.22f + grow)) return true;
      if (InDisc(x, y, left + w * 0.55f, base - h * 0.62f, w * 0.28f + grow)) return true;
      if (InDisc(x, y, left + w * 0.80f, base - h * 0.32f, w * 0.18f + grow)) return true;
      // The base is a bar rounded at both ends, 2r high with r = 0.16w. For w = 0.74, h = 0.37 and
      // r ≈ 0.118.
      const float r = h * 0.32f + grow;
      const float x0 = left + r - grow, x1 = left + w - r + grow;
      if (y > base + grow || y < base - 2 * r) return false;
      if (x >= x0 && x <= x1) return true;
      return InDisc(x, y, x0, base - r + grow, r) || InDisc(x, y, x1, base - r + grow, r);
    };
  };
  // The outline is pushed first, so the fill covers all of it except the grown margin.
  layers.push_back({shape(0.025f), kOutline});
  layers.push_back({shape(0.0f), colour});
}

void AddDrops(std::vector<Layer>& layers, int count) {
  layers.push_back({[=](float x, float y) {
                      for (int i = 0; i < count; ++i) {
                        // Drops are spread evenly from x 0.30 to 0.72: four give 0.30, 0.44, 0.58
                        // and 0.72. With one drop the divisor is max(1, 0) = 1, and the −0.2 term
                        // moves it to x 0.50.
                        const float x0 = 0.30f + 0.42f * static_cast<float>(i) / std::max(1, count - 1) - (count == 1 ? -0.2f : 0);
                        if (SegmentDistance(x, y, x0, 0.74f, x0 - 0.06f, 0.92f) < 0.035f) return true;
                      }
                      return false;
                    },
                    kRain});
}

void AddFlakes(std::vector<Layer>& layers, int count, float start = 0.30f) {
  layers.push_back({[=](float x, float y) {
                      for (int i = 0; i < count; ++i) {
                        // Flakes alternate between heights 0.80 and 0.88. Each is three 0.12-long
                        // strokes at 0, 60 and 120 degrees, which cross into six arms.
                        const float cx = start + 0.42f * static_cast<float>(i) / std::max(1, count - 1);
                        const float cy = i % 2 ? 0.88f : 0.80f;
                        for (int k = 0; k < 3; ++k) {
                          const float a = static_cast<float>(k) * 3.14159265f / 3;
                          const float c = std::cos(a) * 0.06f, s = std::sin(a) * 0.06f;
                          if (SegmentDistance(x, y, cx - c, cy - s, cx + c, cy + s) < 0.018f) return true;
                        }
                      }
                      return false;
                    },
                    kSnow});
}

void AddHail(std::vector<Layer>& layers) {
  layers.push_back({[](float x, float y) {
                      return InDisc(x, y, 0.34f, 0.82f, 0.05f) || InDisc(x, y, 0.52f, 0.88f, 0.05f) ||
                             InDisc(x, y, 0.70f, 0.81f, 0.05f);
                    },
                    kHail});
}

void AddBolt(std::vector<Layer>& layers) {
  // a zig-zag of three thick strokes
  layers.push_back({[](float x, float y) {
                      return SegmentDistance(x, y, 0.56f, 0.62f, 0.44f, 0.80f) < 0.045f ||
                             SegmentDistance(x, y, 0.44f, 0.80f, 0.58f, 0.80f) < 0.045f ||
                             SegmentDistance(x, y, 0.58f, 0.80f, 0.46f, 0.97f) < 0.045f;
                    },
                    kBolt});
}

void AddHaze(std::vector<Layer>& layers) {
  layers.push_back({[](float x, float y) {
                      for (int i = 0; i < 4; ++i) {
                        // Four bands 0.14 apart from y 0.30, each waving by up to 0.03 along x.
                        // The odd-numbered bands start 0.05 further right.
                        const float cy = 0.30f + 0.14f * static_cast<float>(i) + 0.03f * std::sin(x * 12.0f + static_cast<float>(i));
                        if (std::fabs(y - cy) < 0.035f && x > 0.15f + 0.05f * static_cast<float>(i % 2) && x < 0.85f) return true;
                      }
                      return false;
                    },
                    kHaze});
}

// What falls from a cloud for the conditions 7-16 (and their night forms).
void AddWeather(std::vector<Layer>& layers, int code) {
  switch (code) {
    case 7: case 14: AddDrops(layers, 2); break;
    case 8: AddDrops(layers, 4); break;
    case 9: AddDrops(layers, 1); AddFlakes(layers, 1, 0.34f); break;
    case 10: case 16: AddFlakes(layers, 2); break;
    case 11: AddFlakes(layers, 4); break;
    case 12: AddHail(layers); break;
    case 13: case 15: AddBolt(layers); break;
    default: break;
  }
}

// Codes 21 to 27 reuse the falling weather of codes 7 to 13 by subtracting 14, and codes 28 to 30
// pick codes 7, 13 and 10. A code outside 0 to 30 gets no layers and so a fully transparent cell.
std::vector<Layer> ConditionLayers(int code) {
  std::vector<Layer> layers;
  switch (code) {
    case 0:  // unknown: a grey ring
      layers.push_back({[](float x, float y) { return InDisc(x, y, 0.5f, 0.5f, 0.30f) && !InDisc(x, y, 0.5f, 0.5f, 0.22f); }, kHaze});
      break;
    case 1: AddSun(layers, 0.5f, 0.5f, 0.24f, kHot); break;
    case 2: AddSun(layers, 0.5f, 0.5f, 0.22f, kSun); break;
    case 3: AddSun(layers, 0.40f, 0.40f, 0.18f, kSun); AddCloud(layers, 0.36f, 0.82f, 0.56f, kCloud); break;
    case 4: AddSun(layers, 0.34f, 0.34f, 0.14f, kSun); AddCloud(layers, 0.14f, 0.80f, 0.74f, kCloud); break;
    case 5: AddCloud(layers, 0.36f, 0.58f, 0.56f, kGreyCloud); AddCloud(layers, 0.10f, 0.82f, 0.72f, kCloud); break;
    case 6: AddHaze(layers); break;
    case 17: AddMoon(layers, 0.5f, 0.5f, 0.25f); break;
    case 18: AddMoon(layers, 0.40f, 0.40f, 0.20f); AddCloud(layers, 0.36f, 0.82f, 0.56f, kGreyCloud); break;
    case 19: AddMoon(layers, 0.34f, 0.34f, 0.16f); AddCloud(layers, 0.14f, 0.80f, 0.74f, kGreyCloud); break;
    case 20: AddCloud(layers, 0.36f, 0.58f, 0.56f, kDarkCloud); AddCloud(layers, 0.10f, 0.82f, 0.72f, kGreyCloud); break;
    default:
      if (code >= 7 && code <= 16) {
        // Codes 14 to 16 put a sun at the upper left, pushed before the cloud so the cloud covers
        // part of it.
        if (code >= 14) AddSun(layers, 0.30f, 0.28f, 0.15f, kSun);
        const Colour cloud = code == 8 || code == 13 ? kGreyCloud : kCloud;
        AddCloud(layers, 0.14f, 0.66f, 0.74f, cloud);
        AddWeather(layers, code);
      } else if (code >= 21 && code <= 27) {
        // Codes 22 and 27 map to 8 and 13, the two day codes drawn with a grey cloud, and their
        // night forms use a dark one.
        AddCloud(layers, 0.14f, 0.66f, 0.74f, code == 22 || code == 27 ? kDarkCloud : kGreyCloud);
        AddWeather(layers, code - 14);
      } else if (code >= 28 && code <= 30) {
        AddMoon(layers, 0.30f, 0.28f, 0.16f);
        AddCloud(layers, 0.14f, 0.66f, 0.74f, kGreyCloud);
        AddWeather(layers, code == 28 ? 7 : code == 29 ? 13 : 10);
      }
      break;
  }
  return layers;
}

}  // namespace

std::vector<uint8_t> DrawConditionStrip(int cell) {
  // Zero-filled, so pixels that no layer covers stay 0, 0, 0, 0.
  std::vector<uint8_t> rgba(static_cast<size_t>(cell) * cell * kConditionCount * 4, 0);
  constexpr int kSamples = 4;
  for (int code = 0; code < kConditionCount; ++code) {
    const std::vector<Layer> layers = ConditionLayers(code);
    for (int py = 0; py < cell; ++py) {
      for (int px = 0; px < cell; ++px) {
        float r = 0, g = 0, b = 0, a = 0;
        for (int sy = 0; sy < kSamples; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            // Samples sit at (s + 0.5) / 4 across each pixel and are then scaled to cell units.
            // With cell 32, pixel 0 and sample 0 the position is 0.125 / 32 ≈ 0.0039.
            const float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) / static_cast<float>(cell);
            const float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) / static_cast<float>(cell);
            const Layer* top = nullptr;
            for (const Layer& layer : layers)
              if (layer.inside(x, y)) top = &layer;
            if (!top) continue;
            r += top->colour.r, g += top->colour.g, b += top->colour.b, a += 1;
          }
        }
        // Row code × cell + py, so code 0's cell is at the top of the strip.
        uint8_t* p = &rgba[((static_cast<size_t>(code) * cell + py) * cell + px) * 4];
        // Colour is averaged only over covered samples, so edges keep their full colour and
        // partial coverage goes into alpha instead. For example, 4 of 16 covered samples give
        // alpha lround(0.25 × 255) = 64.
        if (a > 0) {
          p[0] = static_cast<uint8_t>(std::lround(r / a * 255));
          p[1] = static_cast<uint8_t>(std::lround(g / a * 255));
          p[2] = static_cast<uint8_t>(std::lround(b / a * 255));
        }
        p[3] = static_cast<uint8_t>(std::lround(a / (kSamples * kSamples) * 255));
      }
    }
  }
  return rgba;
}

}  // namespace nimbraskin
