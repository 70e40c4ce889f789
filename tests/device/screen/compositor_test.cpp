// Composing layers into the screen: z-order, damage-only updates, bottom-up sources, windows
// larger than what they have drawn, the background, and the busy cursor's transparent colour.
#include <gtest/gtest.h>

#include "compositor.h"

#include <vector>

namespace qor::screen {
namespace {

// A solid surface of one colour, stored top-down or bottom-up.
struct Solid {
  Solid(int w, int h, uint16_t color, bool bottomUp = false) : width(w), height(h), bits(size_t(w) * h, color) {
    if (bottomUp) {
      // Row 0 of the picture is the last row in memory; mark it so the order shows.
      std::fill(bits.end() - w, bits.end(), uint16_t(0x1234));
      pixels = PixelSource{reinterpret_cast<const uint8_t*>(bits.data() + size_t(w) * (h - 1)), -ptrdiff_t(w) * 2, w, h};
    } else {
      pixels = PixelSource{reinterpret_cast<const uint8_t*>(bits.data()), ptrdiff_t(w) * 2, w, h};
    }
  }
  int width, height;
  std::vector<uint16_t> bits;
  PixelSource pixels;
};

struct Screen {
  Screen(int w, int h) : bits(size_t(w) * h, 0xDEAD) { frame = Frame{reinterpret_cast<uint8_t*>(bits.data()), w * 2, w, h}; }
  uint16_t At(int x, int y) const { return frame.Row(y)[x]; }
  // FNV-1a over the pixels: one number pins a whole picture.
  uint64_t Hash() const {
    uint64_t h = 1469598103934665603ull;
    for (uint16_t p : bits) {
      h = (h ^ (p & 0xFF)) * 1099511628211ull;
      h = (h ^ (p >> 8)) * 1099511628211ull;
    }
    return h;
  }
  std::vector<uint16_t> bits;
  Frame frame;
};

constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kGrey = 0x8410;

TEST(Compositor, TopmostLayerWinsAndUncoveredScreenShowsBackground) {
  Solid bottom(60, 60, kRed), middle(40, 40, kGreen), top(20, 20, kBlue);
  std::vector<Layer> layers{{RECT{0, 0, 60, 60}, bottom.pixels},
                            {RECT{30, 30, 70, 70}, middle.pixels},
                            {RECT{50, 10, 70, 30}, top.pixels}};
  Screen s(80, 80);
  const RECT all{0, 0, 80, 80};
  Compose(s.frame, layers, {&all, 1}, kGrey);
  EXPECT_EQ(s.At(5, 5), kRed);
  EXPECT_EQ(s.At(59, 59), kGreen) << "middle over bottom";
  EXPECT_EQ(s.At(29, 29), kRed);
  EXPECT_EQ(s.At(55, 15), kBlue);
  EXPECT_EQ(s.At(55, 35), kGreen);
  EXPECT_EQ(s.At(75, 75), kGrey);
  EXPECT_EQ(s.At(65, 5), kGrey);
  EXPECT_EQ(s.Hash(), 0xb2444c0f81a7ca3ull);

  // The same layers with the top one gone: what it covered shows what lies below.
  layers.pop_back();
  Compose(s.frame, layers, {&all, 1}, kGrey);
  EXPECT_EQ(s.At(55, 15), kRed);
  EXPECT_EQ(s.At(65, 15), kGrey);
}

// Painting every layer from the bottom up, the obvious way, must give the same picture as
// composing the damage from the top down, whatever the layers and the damage.
TEST(Compositor, MatchesPaintingEveryLayerBottomUp) {
  uint32_t seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  for (int round = 0; round < 50; ++round) {
    std::vector<Solid> surfaces;
    surfaces.reserve(6);
    std::vector<Layer> layers;
    const int count = next(6);
    for (int i = 0; i < count; ++i) {
      surfaces.emplace_back(1 + next(50), 1 + next(50), static_cast<uint16_t>(next(0xFFFF)), next(2) == 1);
      const int x = next(80) - 20, y = next(80) - 20;
      layers.push_back({RECT{x, y, x + 1 + next(60), y + 1 + next(60)}, surfaces.back().pixels, 0x5555});
    }
    Screen expected(64, 64), actual(64, 64);
    std::fill(expected.bits.begin(), expected.bits.end(), kGrey);
    for (const Layer& l : layers)
      for (int y = std::max(0, int(l.rect.top)); y < std::min(64, int(l.rect.bottom)); ++y)
        for (int x = std::max(0, int(l.rect.left)); x < std::min(64, int(l.rect.right)); ++x) {
          const int sx = x - l.rect.left, sy = y - l.rect.top;
          expected.bits[size_t(y) * 64 + x] = sx < l.pixels.width && sy < l.pixels.height ? l.pixels.Row(sy)[sx] : l.fill;
        }
    std::vector<RECT> damage;
    for (int d = 0, n = 1 + next(4); d < n; ++d) {
      const int x = next(70) - 3, y = next(70) - 3;
      damage.push_back(RECT{x, y, x + next(40), y + next(40)});
    }
    // Right outside the damage, wrong inside it: composing must mend exactly the damage.
    actual.bits = expected.bits;
    for (const RECT& d : damage)
      for (int y = std::max(0, int(d.top)); y < std::min(64, int(d.bottom)); ++y)
        for (int x = std::max(0, int(d.left)); x < std::min(64, int(d.right)); ++x)
          actual.bits[size_t(y) * 64 + x] = static_cast<uint16_t>(~expected.bits[size_t(y) * 64 + x]);
    Compose(actual.frame, layers, damage, kGrey);
    ASSERT_EQ(actual.bits, expected.bits) << "round " << round;
  }
}

TEST(Compositor, OnlyDamagedRectanglesAreWritten) {
  Solid window(80, 80, kGreen);
  std::vector<Layer> layers{{RECT{0, 0, 80, 80}, window.pixels}};
  Screen s(80, 80);
  const RECT damage[] = {RECT{10, 10, 20, 20}, RECT{70, 70, 200, 200}, RECT{-5, -5, 2, 2}};
  Compose(s.frame, layers, damage, kGrey);
  EXPECT_EQ(s.At(10, 10), kGreen);
  EXPECT_EQ(s.At(19, 19), kGreen);
  EXPECT_EQ(s.At(20, 20), 0xDEAD) << "outside the damage";
  EXPECT_EQ(s.At(79, 79), kGreen) << "damage past the screen edge is clipped";
  EXPECT_EQ(s.At(0, 0), kGreen);
  EXPECT_EQ(s.At(2, 2), 0xDEAD);
}

TEST(Compositor, ReadsBottomUpSurfacesAndFillsWhatASurfaceDoesNotReach) {
  Solid bottomUp(30, 20, kBlue, /*bottomUp=*/true);
  // The window is larger than its surface, and partly off the screen to the left.
  std::vector<Layer> layers{{RECT{-10, 5, 40, 45}, bottomUp.pixels, kWhite565}};
  Screen s(50, 50);
  const RECT all{0, 0, 50, 50};
  Compose(s.frame, layers, {&all, 1}, kGrey);
  EXPECT_EQ(s.At(0, 5), 0x1234) << "picture row 0 is the last row in memory";
  EXPECT_EQ(s.At(0, 6), kBlue);
  EXPECT_EQ(s.At(19, 24), kBlue);
  EXPECT_EQ(s.At(20, 10), kWhite565) << "right of the surface";
  EXPECT_EQ(s.At(5, 25), kWhite565) << "below the surface";
  EXPECT_EQ(s.At(45, 10), kGrey);
  EXPECT_EQ(s.At(10, 2), kGrey);
}

TEST(Compositor, ALayerWithoutPixelsShowsItsFill) {
  std::vector<Layer> layers{{RECT{10, 10, 30, 30}, PixelSource{}, kGreen}};
  Screen s(40, 40);
  const RECT all{0, 0, 40, 40};
  Compose(s.frame, layers, {&all, 1}, kGrey);
  EXPECT_EQ(s.At(15, 15), kGreen);
  EXPECT_EQ(s.At(35, 35), kGrey);
}

TEST(Compositor, KeyedOverlayLeavesTransparentPixelsAndStaysInsideItsClip) {
  Screen s(20, 20);
  std::fill(s.bits.begin(), s.bits.end(), kGrey);
  Solid sprite(10, 10, kRed);
  sprite.bits[0] = 0;  // transparent corner
  OverlayKeyed(s.frame, sprite.pixels, POINT{15, 5}, 0, RECT{0, 0, 18, 20});
  EXPECT_EQ(s.At(15, 5), kGrey) << "transparent";
  EXPECT_EQ(s.At(16, 5), kRed);
  EXPECT_EQ(s.At(17, 14), kRed);
  EXPECT_EQ(s.At(18, 6), kGrey) << "outside the clip";
  EXPECT_EQ(s.At(16, 15), kGrey) << "below the sprite";
}

TEST(DamageList, MergesOverlapsAndCollapsesManyPieces) {
  DamageList d;
  d.Add(RECT{0, 0, 10, 10});
  d.Add(RECT{5, 5, 20, 20});
  d.Add(RECT{50, 50, 60, 60});
  d.Add(RECT{3, 3, 3, 9});  // empty
  ASSERT_EQ(d.Rects().size(), 2u);
  EXPECT_TRUE(SameRect(d.Rects()[0], RECT{50, 50, 60, 60}) || SameRect(d.Rects()[1], RECT{50, 50, 60, 60}));
  EXPECT_TRUE(SameRect(d.Bounds(), RECT{0, 0, 60, 60}));
  for (int i = 0; i < 40; ++i) d.Add(RECT{100 + 3 * i, 0, 101 + 3 * i, 1});
  EXPECT_LE(d.Rects().size(), 16u);
  EXPECT_TRUE(SameRect(d.Bounds(), RECT{0, 0, 218, 60})) << "nothing lost when pieces are collapsed";
  d.Clip(RECT{0, 0, 40, 40});
  ASSERT_EQ(d.Rects().size(), 1u);
  EXPECT_TRUE(SameRect(d.Rects()[0], RECT{0, 0, 40, 40}));
}

}  // namespace
}  // namespace qor::screen
