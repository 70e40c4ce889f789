// The zoom control as drawn into the globe's skins, laid over the two extremes it stands on at
// the globe's right edge - black space beside the sphere and white cloud on it - at each skin's
// scale: its plus and minus read on its ground at 4.5:1 or better on both.
#include "globe_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace globeskin {
namespace {

struct Rgb {
  double r, g, b;
};

// The drawing's pixel laid over `behind` by its alpha (its mask), as the globe blends it.
Rgb Over(const Drawing& d, int x, int y, Rgb behind) {
  const uint8_t* p = &d.rgba[(static_cast<size_t>(y) * d.width + x) * 4];
  const double a = p[3] / 255.0;
  return Rgb{p[0] * a + behind.r * (1 - a), p[1] * a + behind.g * (1 - a), p[2] * a + behind.b * (1 - a)};
}

double Luminance(Rgb c) {
  const auto channel = [](double v) {
    v /= 255;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double Contrast(Rgb a, Rgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ZoomControl, ItsSignsReadOnItsGroundOverSpaceAndOverCloud) {
  for (double scale : {1.0, 4.0 / 3.0, 2.0}) {
    const Drawing d = DrawZoomControl(scale);
    const auto px = [&](int units) { return static_cast<int>(std::lround(units * scale)); };
    ASSERT_EQ(d.width, px(16));
    ASSERT_EQ(d.height, px(120));
    for (const Rgb behind : {Rgb{0, 0, 0}, Rgb{255, 255, 255}}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << " over " << behind.r);
      // The ground in the middle of the track; the plus's and the minus's middles 12 units in from
      // the ends, on the middle column.
      const Rgb ground = Over(d, d.width / 2, d.height / 2, behind);
      const Rgb plus = Over(d, d.width / 2, px(12), behind), minus = Over(d, d.width / 2, d.height - px(12), behind);
      EXPECT_GE(Contrast(plus, ground), 4.5);
      EXPECT_GE(Contrast(minus, ground), 4.5);
    }
  }
}

}  // namespace
}  // namespace globeskin
