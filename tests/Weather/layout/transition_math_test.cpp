// The arithmetic under the 3-D transitions, the one-alpha blend and the quad rasteriser.
#include "fixed_point.h"
#include "image_blend.h"
#include "picture_support.h"
#include "pixel565.h"
#include "quad_rasteriser.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace qor::layout;
using namespace qor::layout::fixed;
using layout_test::MakeBuffer;
using layout_test::PixelAt;

TEST(FixedPoint, SineAndCosineFollowTheCircleInQuarterTurns) {
  for (int32_t angle = -0x50000; angle <= 0x50000; angle += 0x0333) {
    const double radians = angle / 65536.0 * M_PI / 2;
    EXPECT_NEAR(Sin(angle), std::sin(radians) * 65536, 2.0) << angle;
    EXPECT_NEAR(Cos(angle), std::cos(radians) * 65536, 2.0) << angle;
  }
  // only the low 18 bits count
  EXPECT_EQ(Sin(0x12345), Sin(0x12345 + 0x40000));
  EXPECT_EQ(Sin(0x10000), 0x10000);
  EXPECT_EQ(Sin(0x20000), 0);
  EXPECT_EQ(Cos(0x20000), -0x10000);
}

TEST(FixedPoint, EaseRunsFromStartToEndWithItsSlopes) {
  struct Case {
    int t, s0, s1;
    Fixed expected;
  } cases[] = {
      {0, 20, 20, 0},         {300, 20, 20, 0x10000},  // the ends
      {150, 20, 20, 0x8000},  // 20, 20 passes one half in the middle
      {150, 16, 16, 0x8000},  {75, 16, 16, 0x4000},   {225, 16, 16, 0xC000},  // 16, 16 is linear
      {-5, 20, 20, 0},        {400, 20, 20, 0x10000},                         // clamped to the duration
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Ease(c.t, 300, 0, 0x10000, c.s0, c.s1), c.expected, 2) << c.t << " " << c.s0;
  }
  // 20, 20 starts faster than linear and is slower in the middle
  EXPECT_GT(Ease(30, 300, 0, 0x10000, 20, 20), 0x10000 / 10 + 0x400);
  EXPECT_EQ(Ease(150, 300, 0x50000, 0x10000, 20, 20), 0x30000);  // runs downwards too
}

TEST(FixedPoint, LaterStepsMultiplyOnTheLeft) {
  // translate first, then turn a quarter about y: (1, 0, 0) -> (2, 0, 0) -> (0, 0, -2)
  const Matrix m = Matrix::Translation(FromInt(1), 0, 0).Then(Matrix::RotationY(kQuarterTurn));
  Fixed x, y, z;
  m.Apply(FromInt(1), 0, 0, x, y, z);
  EXPECT_NEAR(x, 0, 4);
  EXPECT_EQ(y, 0);
  EXPECT_NEAR(z, FromInt(-2), 4);
  // about x: (0, 1, 0) -> (0, cos, sin)
  Matrix::RotationX(kQuarterTurn).Apply(0, FromInt(1), 0, x, y, z);
  EXPECT_NEAR(y, 0, 4);
  EXPECT_NEAR(z, FromInt(1), 4);
}

TEST(BlendImages, EachChannelTakesTheFlooredShareOfTheDifference) {
  struct Case {
    WORD d, s;
    int alpha;
    WORD expected;
  } cases[] = {
      {0x0000, 0xFFFF, 0, 0x0000},    // 0 leaves the destination
      {0x1234, 0xFFFF, 255, 0xFFFF},  // 255 copies
      {0x0000, 0xFFFF, 128, 0x7BEF},  // 31 * 128 / 256 = 15, 63 -> 31
      {0xFFFF, 0x0000, 128, 0x7BEF},  // 31 + floor(-31 / 2) = 15: a floor, not a cut towards 0
      {0xF800, 0x001F, 64, 0xB807},   // red 31 - 8 = 23, blue 0 + 7
  };
  for (const Case& c : cases) {
    auto dst = MakeBuffer(BB_FORMAT_RGB565, 1, 1, {c.d});
    auto src = MakeBuffer(BB_FORMAT_RGB565, 1, 1, {c.s});
    BlendImages(*dst, 0, 0, 1, 1, *src, 0, 0, c.alpha);
    EXPECT_EQ(PixelAt(*dst, 0, 0), c.expected) << std::hex << c.d << " " << c.s << " " << std::dec << c.alpha;
  }
}

TEST(BlendImages, ClipsShiftsAndRefusesOtherDepths) {
  auto dst = MakeBuffer(BB_FORMAT_RGB565, 3, 2, {0, 0, 0, 0, 0, 0});
  auto src = MakeBuffer(BB_FORMAT_RGB565, 3, 2, {1, 2, 3, 4, 5, 6});
  BlendImages(*dst, -1, 0, 10, 10, *src, 0, 0, 255);  // the source moves with the cut-off column
  EXPECT_EQ(PixelAt(*dst, 0, 0), 2u);
  EXPECT_EQ(PixelAt(*dst, 1, 1), 6u);
  EXPECT_EQ(PixelAt(*dst, 2, 1), 0u);
  auto grey = MakeBuffer(BB_FORMAT_8BPP, 3, 2, {9, 9, 9, 9, 9, 9});
  BlendImages(*dst, 0, 0, 3, 2, *grey, 0, 0, 255);
  EXPECT_EQ(PixelAt(*dst, 0, 0), 2u);
}

// A quad laid over a buffer of the same size with the texture's corners on the pixel centres.
void IdentityQuad(QuadVertex (&quad)[4], int w, int h) {
  const Fixed xs[4] = {FromInt(0) + 0x8000, FromInt(w) - 0x8000, FromInt(w) - 0x8000, FromInt(0) + 0x8000};
  const Fixed ys[4] = {FromInt(0) + 0x8000, FromInt(0) + 0x8000, FromInt(h) - 0x8000, FromInt(h) - 0x8000};
  const int us[4] = {0, w - 1, w - 1, 0}, vs[4] = {0, 0, h - 1, h - 1};
  Projection projection{FromInt(300), FromInt(w), FromInt(h)};
  for (int i = 0; i < 4; ++i) {
    quad[i] = QuadVertex{};
    quad[i].x = xs[i] - FromInt(w) / 2;
    quad[i].y = ys[i] - FromInt(h) / 2;
    quad[i].u = FromInt(us[i]);
    quad[i].v = FromInt(vs[i]);
    projection.Project(quad[i], Matrix::Identity());
  }
}

TEST(DrawQuad, AFlatQuadOverTheBufferCopiesItsTexture) {
  std::vector<uint32_t> pixels;
  for (int i = 0; i < 12 * 9; ++i) pixels.push_back(static_cast<uint32_t>(i * 613 % 65536));
  auto texture = MakeBuffer(BB_FORMAT_RGB565, 12, 9, pixels);
  QuadVertex quad[4];
  IdentityQuad(quad, 12, 9);
  EXPECT_TRUE(IsFrontFacing(quad));
  for (bool nearest : {true, false}) {
    auto target = MakeBuffer(BB_FORMAT_RGB565, 12, 9, {});
    DrawQuad(*target, quad, *texture, nearest, 255);
    EXPECT_EQ(layout_test::PictureHash(*target), layout_test::PictureHash(*texture)) << nearest;
  }
  // alpha acts in sixteenths; below 16 nothing is drawn
  auto target = MakeBuffer(BB_FORMAT_RGB565, 12, 9, {});
  DrawQuad(*target, quad, *texture, true, 15);
  EXPECT_EQ(PixelAt(*target, 5, 5), 0u);
  auto white = MakeBuffer(BB_FORMAT_RGB565, 12, 9, std::vector<uint32_t>(12 * 9, 0xFFFF));
  DrawQuad(*target, quad, *white, true, 128);  // 8 of 16
  EXPECT_EQ(PixelAt(*target, 5, 5), 0x7BEFu);
}

TEST(DrawQuad, MirroredQuadsShowTheirBackAndTheEyeIsNeverReached) {
  QuadVertex quad[4];
  IdentityQuad(quad, 12, 9);
  std::swap(quad[1], quad[3]);
  EXPECT_FALSE(IsFrontFacing(quad));
  Projection projection{FromInt(300), FromInt(12), FromInt(9)};
  QuadVertex v{};
  EXPECT_FALSE(projection.Project(v, Matrix::Translation(0, 0, FromInt(-295))));
  EXPECT_TRUE(projection.Project(v, Matrix::Translation(0, 0, FromInt(300))));
  EXPECT_EQ(v.sx, FromInt(6));  // on the axis: the picture's centre
}

TEST(DrawQuad, SpansAreClippedToTheBuffer) {
  auto texture = MakeBuffer(BB_FORMAT_RGB565, 4, 4, std::vector<uint32_t>(16, 0x1234));
  QuadVertex quad[4];
  IdentityQuad(quad, 4, 4);
  Projection projection{FromInt(300), FromInt(4), FromInt(4)};
  for (QuadVertex& v : quad) projection.Project(v, Matrix::Translation(FromInt(-30), FromInt(2), FromInt(-200)));
  auto target = MakeBuffer(BB_FORMAT_RGB565, 4, 4, {});
  DrawQuad(*target, quad, *texture, false, 255);  // mostly outside: no write past the buffer
  EXPECT_EQ(PixelAt(*target, 3, 0), 0u);
}

}  // namespace
