// The sphere drawn from a synthetic surface whose every texel says where it came from: the face
// in the red bits, the column in the green bits and the row in the blue bits.
#include "atmosphere.h"
#include "globe_lines.h"
#include "globe_view.h"
#include "picture_support.h"
#include "pixel565.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace qor::globe {
namespace {

constexpr int kFace = 64;
constexpr WORD kBackground = 0x1234;

WORD Texel(int face, int column, int row) {
  return static_cast<WORD>(((face * 5 + 1) << 11) | (column << 5) | (row >> 1));
}
struct Decoded { int face, column, row; };
Decoded Decode(WORD p) { return {((p >> 11) - 1) / 5, (p >> 5) & 0x3F, (p & 0x1F) << 1}; }

CBitmapBufferPtr MakeSurface() {
  auto texture = std::make_shared<CBitmapBuffer>();
  texture->Create(6 * kFace, kFace, BB_FORMAT_RGB565);
  for (int row = 0; row < kFace; ++row)
    for (int face = 0; face < 6; ++face)
      for (int column = 0; column < kFace; ++column)
        texture->Row16(row)[face * kFace + column] = Texel(face, column, row);
  return texture;
}

int32_t Degrees(double d) { return static_cast<int32_t>(d * M_PI / 180.0 * 32768.0); }

struct Fixture {
  GlobeView view;
  Fixture(int width, int height, int radius) {
    view.target = std::make_shared<CBitmapBuffer>();
    view.target->Create(width, height, BB_FORMAT_RGB565);
    CBitmapBuffer::FillRect(*view.target, 0, 0, width, height, 0, 255);
    for (int y = 0; y < height; ++y)
      std::fill_n(view.target->Row16(y), width, kBackground);
    SetCentre(view, width / 2, height / 2);
    SetRadius(view, radius);
    BindTexture(view, MakeSurface());
  }
  WORD At(int x, int y) const { return view.target->Row16(y)[x]; }
};

// Where the surface should be read for a world direction, worked out in floating point.
Decoded Expected(double x, double y, double z) {
  const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  int face;
  double u, v, major;
  if (ax >= ay && ax >= az) {
    face = x < 0 ? 1 : 3; u = x < 0 ? z : -z; v = y; major = ax;
  } else if (ay >= az) {
    face = y >= 0 ? 4 : 5; u = -z; v = -x; major = ay;
  } else {
    face = z < 0 ? 0 : 2; u = z < 0 ? -x : x; v = y; major = az;
  }
  const int column = static_cast<int>((kFace + u / major * (kFace - 1)) / 2);
  const int row = static_cast<int>((kFace + v / major * (kFace - 1)) / 2);  // from the top
  return {face, column, row};
}

TEST(GlobeRender, CentrePixelIsTheTexelUnderTheViewCentre) {
  const double places[][2] = {{0, 0},  {0, 90},  {0, 180}, {0, -90}, {80, 0},
                              {-80, 0}, {30, 40}, {-20, -130}, {55, 170}};
  for (const auto& p : places) {
    Fixture f(200, 200, 80);
    SetViewLatLon(f.view, Degrees(p[0]), Degrees(p[1]));
    ASSERT_TRUE(RenderSphere(f.view, nullptr));
    const double lat = p[0] * M_PI / 180, lon = p[1] * M_PI / 180;
    const Decoded want =
        Expected(std::cos(lat) * std::sin(lon), -std::sin(lat), std::cos(lat) * std::cos(lon));
    const Decoded got = Decode(f.At(100, 100));
    EXPECT_EQ(got.face, want.face) << p[0] << "," << p[1];
    EXPECT_NEAR(got.column, want.column, 1) << p[0] << "," << p[1];
    EXPECT_NEAR(got.row, want.row, 2) << p[0] << "," << p[1];
  }
}

TEST(GlobeRender, NorthIsUpAndEastIsRight) {
  Fixture f(200, 200, 80);
  ASSERT_TRUE(RenderSphere(f.view, nullptr));
  const Decoded centre = Decode(f.At(100, 100));
  const Decoded above = Decode(f.At(100, 70)), right = Decode(f.At(130, 100));
  EXPECT_EQ(above.face, kFaceFront);
  EXPECT_LT(above.row, centre.row);
  EXPECT_GT(right.column, centre.column);
  EXPECT_EQ(Decode(f.At(100, 22)).face, kFaceNorth);   // near the top of the disc
  EXPECT_EQ(Decode(f.At(100, 178)).face, kFaceSouth);
  EXPECT_EQ(Decode(f.At(22, 100)).face, kFaceWest);
  EXPECT_EQ(Decode(f.At(178, 100)).face, kFaceEast);
}

TEST(GlobeRender, OnlyTheDiscInsideTheClipIsDrawn) {
  Fixture f(200, 200, 80);
  const RECT clip = {0, 0, 100, 200};
  ASSERT_TRUE(RenderSphere(f.view, &clip));
  EXPECT_EQ(f.At(5, 5), kBackground);        // outside the disc
  EXPECT_EQ(f.At(100, 19), kBackground);     // just above its top
  EXPECT_NE(f.At(60, 100), kBackground);
  for (int y = 0; y < 200; ++y)
    for (int x = 100; x < 200; ++x) ASSERT_EQ(f.At(x, y), kBackground) << x << "," << y;
}

TEST(GlobeRender, HalfResolutionWritesPixelPairsAndDuplicatedRows) {
  Fixture full(200, 200, 80), half(200, 200, 80);
  SetHalfResolution(half.view, true);
  SetViewLatLon(full.view, Degrees(20), Degrees(30));
  SetViewLatLon(half.view, Degrees(20), Degrees(30));
  ASSERT_TRUE(RenderSphere(full.view, nullptr));
  ASSERT_TRUE(RenderSphere(half.view, nullptr));
  for (int y = 0; y < 200; y += 2)
    for (int x = 0; x < 200; x += 2) {
      const WORD p = half.At(x, y);
      ASSERT_EQ(half.At(x + 1, y), p) << x << "," << y;
      ASSERT_EQ(half.At(x, y + 1), p) << x << "," << y;
      ASSERT_EQ(half.At(x + 1, y + 1), p) << x << "," << y;
    }
  const Decoded a = Decode(full.At(100, 100)), b = Decode(half.At(100, 100));
  EXPECT_EQ(a.face, b.face);
  EXPECT_NEAR(a.column, b.column, 2);
  EXPECT_NEAR(a.row, b.row, 3);
}

TEST(GlobeRender, HalfResolutionKeepsToAnOddClip) {
  Fixture f(200, 200, 80);
  SetHalfResolution(f.view, true);
  const RECT clip = {41, 51, 121, 151};
  ASSERT_TRUE(RenderSphere(f.view, &clip));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool inside = x >= 41 && x < 121 && y >= 51 && y < 151;
      if (!inside) {
        ASSERT_EQ(f.At(x, y), kBackground) << x << "," << y;
      }
    }
  EXPECT_NE(f.At(41, 51 + 49), kBackground);
  EXPECT_NE(f.At(120, 150), kBackground);
}

TEST(GlobeRender, RefusedSurfaceDrawsNothing) {
  Fixture f(100, 100, 40);
  auto odd = std::make_shared<CBitmapBuffer>();
  odd->Create(384, 65, BB_FORMAT_RGB565);
  EXPECT_FALSE(BindTexture(f.view, odd));
  EXPECT_FALSE(RenderSphere(f.view, nullptr));
  EXPECT_EQ(f.At(50, 50), kBackground);
}

TEST(GlobeRender, NightDarkensToThreeEighthsWithABandAtTheTerminator) {
  Fixture f(200, 200, 80);
  auto white = std::make_shared<CBitmapBuffer>();
  white->Create(6 * kFace, kFace, BB_FORMAT_RGB565);
  for (int y = 0; y < kFace; ++y) std::fill_n(white->Row16(y), 6 * kFace, WORD{0xFFFF});
  ASSERT_TRUE(BindTexture(f.view, white));
  f.view.night = true;
  f.view.sun = {kOne, 0, 0};  // the sun over the right-hand limb
  ASSERT_TRUE(RenderSphere(f.view, nullptr));
  // 90 degrees from the sun: 22528 / 32768 of every channel
  EXPECT_EQ(f.At(100, 100), static_cast<WORD>((21 << 11) | (43 << 5) | 21));
  EXPECT_EQ(f.At(30, 100), static_cast<WORD>((11 << 11) | (23 << 5) | 11));  // full night
  EXPECT_EQ(f.At(170, 100), 0xFFFF);                                          // full day
  const WORD band = f.At(105, 100);
  EXPECT_GT(band >> 11, 21);
  EXPECT_LT(band >> 11, 31);
}

// Every pixel of the target is the ring's alpha at its distance from the centre, blended over
// black: each quadrant mirrored once, the centre row and column once, nothing outside the target.
void ExpectRingOverBlack(const CBitmapBuffer& target, const CAtmosphere& ring, int centreX, int centreY) {
  for (int y = 0; y < target.GetHeight(); ++y)
    for (int x = 0; x < target.GetWidth(); ++x) {
      const int a = ring.AlphaAt(std::abs(x - centreX), std::abs(y - centreY));
      ASSERT_EQ(target.Row16(y)[x], a == 0 ? 0 : layout::PackPixel(a, a, a)) << x << "," << y;
    }
}

TEST(GlobeRender, AtmosphereRingPeaksAtTheRim) {
  CAtmosphere ring;
  ring.Build(79, 14, 6, 70);
  EXPECT_EQ(ring.AlphaAt(79, 0), 70);
  EXPECT_EQ(ring.AlphaAt(0, 79), 70);
  EXPECT_EQ(ring.AlphaAt(56, 56), 70);    // the rim on the diagonal
  EXPECT_EQ(ring.AlphaAt(73, 0), 0);      // where the fade starts
  EXPECT_EQ(ring.AlphaAt(93, 0), 0);      // past the outer edge
  EXPECT_EQ(ring.AlphaAt(92, 0), 5);      // the outer edge's last step
  EXPECT_EQ(ring.AlphaAt(76, 0), 33);     // fading in: 11 a pixel
  EXPECT_EQ(ring.AlphaAt(0, 76), 33);
  EXPECT_EQ(ring.AlphaAt(86, 0), 35);     // fading out: 5 a pixel
  EXPECT_EQ(ring.AlphaAt(30, 70), 34);    // the same at the same distance either way round
  EXPECT_EQ(ring.AlphaAt(70, 30), 34);
  EXPECT_EQ(ring.AlphaAt(-1, 79), 0);
  EXPECT_EQ(ring.AlphaAt(79, 93), 0);
  CBitmapBuffer target;
  target.Create(200, 200, BB_FORMAT_RGB565);
  for (int y = 0; y < 200; ++y) std::fill_n(target.Row16(y), 200, WORD{0});
  ring.Draw(target, 100, 100, nullptr);
  const WORD expected = layout::PackPixel(70, 70, 70);
  EXPECT_EQ(target.Row16(100)[179], expected);
  EXPECT_EQ(target.Row16(100)[21], expected);
  EXPECT_EQ(target.Row16(21)[100], expected);
  EXPECT_EQ(target.Row16(179)[100], expected);
  EXPECT_EQ(target.Row16(100)[100], 0);
  ExpectRingOverBlack(target, ring, 100, 100);

  // A ring much wider than the window, its centre far below it: only the arc across the window
  // is drawn, clipped at every edge (no pixel spills into the next row).
  CAtmosphere wide;
  wide.Build(1500, 14, 6, 70);
  for (int y = 0; y < 200; ++y) std::fill_n(target.Row16(y), 200, WORD{0});
  wide.Draw(target, 100, 1600, nullptr);
  EXPECT_EQ(target.Row16(100)[100], expected) << "the rim, 1500 pixels above the centre";
  EXPECT_EQ(target.Row16(50)[100], 0);
  EXPECT_EQ(target.Row16(150)[100], 0);
  ExpectRingOverBlack(target, wide, 100, 1600);
  // Drawn with a clip, nothing lands outside it.
  for (int y = 0; y < 200; ++y) std::fill_n(target.Row16(y), 200, WORD{0});
  const RECT clip = {0, 0, 100, 200};
  wide.Draw(target, 100, 1600, &clip);
  EXPECT_EQ(target.Row16(100)[99], expected);
  for (int y = 0; y < 200; ++y)
    for (int x = 100; x < 200; ++x) ASSERT_EQ(target.Row16(y)[x], 0) << x << "," << y;
}

TEST(GlobeRender, AntialiasedLineCoversItsWidth) {
  CBitmapBuffer target;
  target.Create(40, 40, BB_FORMAT_RGB565);
  for (int y = 0; y < 40; ++y) std::fill_n(target.Row16(y), 40, WORD{0});
  DrawAntialiasedLine(target, {5, 10}, {30, 10}, 2, 0xFFFF, nullptr);
  EXPECT_EQ(target.Row16(10)[15], 0xFFFF);
  EXPECT_EQ(target.Row16(9)[15] >> 11, 15);   // half covered above and below
  EXPECT_EQ(target.Row16(11)[15] >> 11, 15);
  EXPECT_EQ(target.Row16(8)[15], 0);
  EXPECT_EQ(target.Row16(10)[31], 0);
  // a steep line walks the rows; the clip keeps it off the lower half
  const RECT clip = {0, 0, 40, 20};
  DrawAntialiasedLine(target, {20, 2}, {22, 38}, 2, 0x07E0, &clip);
  EXPECT_EQ(target.Row16(2)[20], 0x07E0);
  for (int y = 20; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(target.Row16(y)[x], 0) << x << "," << y;
}

TEST(GlobeRender, PolylineBreaksAtTheFarSide) {
  Fixture f(200, 200, 80);
  GlobeVector points[3] = {LatLonToVector(0, Degrees(-30)), LatLonToVector(0, Degrees(30)),
                           LatLonToVector(0, Degrees(150))};
  DrawPolyline(f.view, *f.view.target, points, 3, 0xFFE0, nullptr);
  EXPECT_EQ(f.At(100, 100), 0xFFE0);
  EXPECT_EQ(f.At(150, 100), kBackground);  // the hidden leg is not drawn
}

TEST(GlobeRender, PinnedFrame) {
  Fixture f(160, 160, 64);
  SetViewLatLon(f.view, Degrees(35), Degrees(-20));
  f.view.night = true;
  f.view.sun = LatLonToVector(Degrees(10), Degrees(40));
  ASSERT_TRUE(RenderSphere(f.view, nullptr));
  CAtmosphere ring;
  ring.Build(63, 7, 3, 70);
  ring.Draw(*f.view.target, 80, 80, nullptr);
  layout_test::SavePicture(*f.view.target, "globe_synthetic");
  EXPECT_EQ(layout_test::PictureHash(*f.view.target), 18087906870147503044u);
}

// Each weather frame is a new surface on a view that may not have moved: the sphere drawn again
// from what the last drawing worked out must be the sphere drawn afresh, whatever changed in
// between - the surface alone, the surface and the sun, the view, its size, the mode, the clip.
TEST(GlobeRender, ASphereDrawnAgainIsTheSphereDrawnAfresh) {
  // The second surface: every texel a different colour from the first's.
  const auto other = [] {
    auto texture = MakeSurface();
    for (int row = 0; row < kFace; ++row)
      for (int x = 0; x < 6 * kFace; ++x) texture->Row16(row)[x] = static_cast<WORD>(~texture->Row16(row)[x]);
    return texture;
  };
  struct Case {
    const char* name;
    std::function<void(GlobeView&)> change;
    const RECT* clip;
  };
  static const RECT kClip{30, 50, 170, 140};
  const Case cases[] = {
      {"another surface", [&](GlobeView& v) { BindTexture(v, other()); }, nullptr},
      {"another surface, the sun moved",
       [&](GlobeView& v) {
         BindTexture(v, other());
         v.night = true;
         v.sun = LatLonToVector(Degrees(10), Degrees(60));
       },
       nullptr},
      {"turned", [&](GlobeView& v) { RotateView(v, 1, Degrees(3)); }, nullptr},
      {"zoomed", [&](GlobeView& v) { SetRadius(v, 90); }, nullptr},
      {"half resolution", [&](GlobeView& v) { SetHalfResolution(v, true); }, nullptr},
      {"clipped", [&](GlobeView& v) { BindTexture(v, other()); }, &kClip},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture again(200, 200, 80), fresh(200, 200, 80);
    for (Fixture* f : {&again, &fresh}) {
      SetViewLatLon(f->view, Degrees(35), Degrees(-20));
      f->view.night = true;
      f->view.sun = LatLonToVector(Degrees(0), Degrees(0));
    }
    ASSERT_TRUE(RenderSphere(again.view, nullptr));
    c.change(again.view);
    c.change(fresh.view);
    fresh.view.sphereMap.reset();  // nothing kept: worked out from the start
    for (Fixture* f : {&again, &fresh})
      for (int y = 0; y < 200; ++y) std::fill_n(f->view.target->Row16(y), 200, kBackground);
    ASSERT_TRUE(RenderSphere(again.view, c.clip));
    ASSERT_TRUE(RenderSphere(fresh.view, c.clip));
    int differ = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) differ += again.At(x, y) != fresh.At(x, y);
    EXPECT_EQ(differ, 0);
  }
}

}  // namespace
}  // namespace qor::globe
