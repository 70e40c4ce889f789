// The fixed-point maths of the globe against values worked out by hand or in double precision.
#include "globe_math.h"
#include "globe_view.h"
#include "sun_position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace qor::globe {
namespace {

// Converts degrees to the tests' fixed-point angle, which is radians times 32768 truncated toward
// zero. For example, 90 degrees gives 1.5708 x 32768 = 51471.85, which becomes 51471.
int32_t Degrees(double d) { return static_cast<int32_t>(d * M_PI / 180.0 * 32768.0); }

TEST(GlobeMath, IntegerSquareRoots) {
  // Each expected root is the floor of the real root. 99 gives 9, and 4294836225 is exactly 65535
  // squared. 0xFFFFFFFF also gives 65535, because 65536 squared no longer fits in 32 bits.
  const struct { uint32_t value, root; } cases[] = {
      {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {99, 9}, {100, 10},
      {1u << 30, 32768}, {4294836225u, 65535}, {0xFFFFFFFFu, 65535}};
  for (const auto& c : cases) EXPECT_EQ(IntSqrt(c.value), c.root) << c.value;
}

TEST(GlobeMath, SineAndCosineTruncateTowardZero) {
  // Angles use the same 32768-per-radian scale. Results truncate toward zero, so a quarter turn
  // (51472) gives a sine of 32767, not 32768. Only cos(0) reaches 32768. The 200000 case wraps
  // past a full turn: 6.10 rad is 2pi - 0.18, giving a sine of -5855.
  const struct { int32_t angle, sine, cosine; } cases[] = {
      {0, 0, 32768},     {51472, 32767, 0},     {102944, 0, -32767}, {-51472, -32767, 0},
      {25736, 23170, 23170}, {16384, 15709, 28756}, {200000, -5855, 32240}};
  for (const auto& c : cases) {
    EXPECT_EQ(FixedSin(c.angle), c.sine) << c.angle;
    EXPECT_EQ(FixedCos(c.angle), c.cosine) << c.angle;
  }
}

TEST(GlobeMath, CircleTableQuarterRoots) {
  // Each entry is floor(1024 x sqrt(1 - (i/1024)^2)), a quarter circle of radius 1024. Entry 512
  // is 1024 x 0.866 = 886.8, giving 886. Entry 1023 is 1024 x 0.0442 = 45.2, giving 45.
  const uint16_t* circle = CircleTable();
  EXPECT_EQ(circle[0], 1024);
  EXPECT_EQ(circle[512], 886);
  EXPECT_EQ(circle[1023], 45);
  EXPECT_EQ(circle[1024], 0);
}

TEST(GlobeMath, VectorsLengthsAndProducts) {
  EXPECT_EQ(VectorLength({kOne, 0, 0}), 32768);
  EXPECT_EQ(VectorLength({0, 0, 0}), 0);
  // A zero vector normalises to zero instead of dividing by its zero length.
  EXPECT_EQ(Normalize({0, 0, 0}), (GlobeVector{0, 0, 0}));
  EXPECT_EQ(Normalize({0, 300, 0}), (GlobeVector{0, 32768, 0}));
  EXPECT_EQ(Cross({kOne, 0, 0}, {0, kOne, 0}), (GlobeVector{0, 0, kOne}));
  // Dot divides the sum of products by 32768: (32768 x 16384 + 16384 x 32768) / 32768 = 32768. The
  // 7 meets a zero z and adds nothing.
  EXPECT_EQ(Dot({kOne, kOne / 2, 0}, {kOne / 2, kOne, 7}), 32768);
  // 3000 and 4000 form a 3-4-5 triangle, so the result is 3/5 and 4/5 of 32768, which is 19660.8
  // and 26214.4.
  const GlobeVector n = Normalize({3000, 4000, 0});
  EXPECT_NEAR(n.x, 19661, 8);
  EXPECT_NEAR(n.y, 26214, 8);
}

TEST(GlobeMath, LatitudeLongitudeRoundTrips) {
  const double places[][2] = {{0, 0},     {51.5, -0.1}, {-33.9, 151.2}, {64.1, -21.9},
                              {1.3, 103.8}, {-80, 10},   {40.7, -74},   {0, 179.5}};
  for (const auto& p : places) {
    // Latitude is within 24 units and longitude within 12 after a round trip. The resulting vector
    // stays within 8 of unit length.
    const GlobeVector v = LatLonToVector(Degrees(p[0]), Degrees(p[1]));
    EXPECT_NEAR(VectorLength(v), kOne, 8);
    int32_t lat = 0, lon = 0;
    VectorToLatLon(v, lat, lon);
    EXPECT_NEAR(lat, Degrees(p[0]), 24) << p[0] << "," << p[1];
    EXPECT_NEAR(lon, Degrees(p[1]), 12) << p[0] << "," << p[1];
  }
  // north is up the screen: -y
  EXPECT_EQ(LatLonToVector(0, 0), (GlobeVector{0, 0, kOne}));
  EXPECT_LT(LatLonToVector(Degrees(60), 0).y, 0);
  EXPECT_GT(LatLonToVector(0, Degrees(90)).x, 32700);
  // The outputs start at 1, so the zeros show that a zero vector overwrites them rather than
  // leaving them alone.
  int32_t lat = 1, lon = 1;
  VectorToLatLon({0, 0, 0}, lat, lon);
  EXPECT_EQ(lat, 0);
  EXPECT_EQ(lon, 0);
}

// The view is centred at (240, 320), with the radius given in pixels.
GlobeView MakeView(int radius) {
  GlobeView view;
  SetCentre(view, 240, 320);
  SetRadius(view, radius);
  return view;
}

TEST(GlobeMath, ViewCentreFollowsLatitudeAndLongitude) {
  GlobeView view = MakeView(100);
  const double places[][2] = {{0, 0}, {45, 45}, {-30, 120}, {70, -160}};
  for (const auto& p : places) {
    SetViewLatLon(view, Degrees(p[0]), Degrees(p[1]));
    const GlobeVector want = LatLonToVector(Degrees(p[0]), Degrees(p[1]));
    const GlobeVector got = GetViewCentre(view);
    // The centre read back from the view matrix must match the direction just set, to within 24
    // units in every component, with no roll added.
    EXPECT_LE(MaxAbsComponent(Sub(want, got)), 24) << p[0] << "," << p[1];
    EXPECT_NEAR(GetViewRoll(view), 0, 40);
  }
}

TEST(GlobeMath, ProjectionShowsTheLimbAndHidesTheFarSide) {
  GlobeView view = MakeView(100);
  POINT p{};
  ASSERT_TRUE(ProjectToScreen(view, 0, 0, p));
  EXPECT_EQ(p.x, 240);
  EXPECT_EQ(p.y, 320);
  // With radius 100, the pole sits 100 pixels above the centre, at y = 220.
  ASSERT_TRUE(ProjectToScreen(view, kHalfPi, 0, p));  // the north pole at the top of the disc
  EXPECT_EQ(p.x, 240);
  EXPECT_NEAR(p.y, 220, 1);
  ASSERT_TRUE(ProjectToScreen(view, 0, kHalfPi, p));  // z exactly 0: still shown, on the rim
  EXPECT_NEAR(p.x, 340, 1);
  // Moving just 40 units past the rim puts the point on the far side, so it is refused.
  EXPECT_FALSE(ProjectToScreen(view, 0, kHalfPi + 40, p));
  EXPECT_FALSE(ProjectToScreen(view, 0, kPi, p));
  // half resolution reports full-resolution pixels
  SetHalfResolution(view, true);
  ASSERT_TRUE(ProjectToScreen(view, kHalfPi, 0, p));
  EXPECT_EQ(p.x, 240);
  EXPECT_NEAR(p.y, 220, 2);
}

TEST(GlobeMath, ScreenToSpherePullsOutsidePointsOntoTheRim) {
  GlobeView view = MakeView(100);
  GlobeVector v;
  ASSERT_TRUE(ScreenToSphere(view, 240, 320, v));
  EXPECT_EQ(v, (GlobeVector{0, 0, kOne}));
  // A point 500 pixels right of the centre is pulled in to the rim at (kOne, 0, 0).
  ASSERT_TRUE(ScreenToSphere(view, 240 + 500, 320, v));
  EXPECT_NEAR(v.x, kOne, 8);
  EXPECT_NEAR(v.z, 0, 8);
  EXPECT_FALSE(ScreenToSphere(view, 240, 320 - 100, v));  // the very top of the rim
  EXPECT_FALSE(ScreenToSphere(view, 240, 320 + 300, v));
}

TEST(GlobeMath, DragHasADeadZoneThenCarriesTheGrabbedPoint) {
  GlobeView view = MakeView(200);
  BeginDrag(view, 240, 320);
  // On a radius of 200, one pixel is 0.5% of the radius, so this stays inside the dead zone.
  EXPECT_FALSE(DragTo(view, 241, 320));  // half a percent of the radius
  EXPECT_FALSE(DragTo(view, 240, 321));
  const GlobeMatrix before = view.matrix;
  GlobeVector grabbed;
  ASSERT_TRUE(ScreenToSphere(view, 200, 280, grabbed));
  // The grabbed point is taken into world space through the matrix as it was before the drag.
  // After the drag, the point under the cursor must map back to that same world point.
  const GlobeVector world = MatrixTimesVector(before, grabbed);
  BeginDrag(view, 200, 280);
  ASSERT_TRUE(DragTo(view, 300, 340));
  GlobeVector under;
  ASSERT_TRUE(ScreenToSphere(view, 300, 340, under));
  EXPECT_LE(MaxAbsComponent(Sub(MatrixTimesVector(view.matrix, under), world)), 200);
  POINT p{};
  ASSERT_TRUE(ProjectVector(view, world, p));
  // Projecting the grabbed world point lands within 2 pixels of where the drag ended.
  EXPECT_NEAR(p.x, 300, 2);
  EXPECT_NEAR(p.y, 340, 2);
}

// The dead zone ends past 326 (1% of the unit vector) in any component; a drag that began off
// the globe carries nothing.
TEST(GlobeMath, TheDeadZoneEndsPast326AndADragFromOffTheGlobeMovesNothing) {
  GlobeView view = MakeView(200);
  GlobeVector centre;
  ASSERT_TRUE(ScreenToSphere(view, 240, 320, centre));
  ASSERT_EQ(centre, (GlobeVector{0, 0, kOne}));
  const GlobeMatrix start = view.matrix;
  view.dragMatrix = start;
  // Setting the anchor directly tests the threshold. The screen centre is (0, 0, kOne), so this
  // anchor differs by 326 in x and 2 in z.
  view.dragAnchor = {326, 0, kOne - 2};  // unit length, 2 off in z
  EXPECT_FALSE(DragTo(view, 240, 320));
  view.dragAnchor = {0, -326, kOne - 2};
  EXPECT_FALSE(DragTo(view, 240, 320));
  EXPECT_EQ(view.matrix.m[0], start.m[0]);
  // At 327, one component passes the threshold, so the drag turns the view.
  view.dragAnchor = {327, 0, kOne - 2};
  EXPECT_TRUE(DragTo(view, 240, 320));
  EXPECT_NE(view.matrix.m[0], start.m[0]);

  view.matrix = start;
  BeginDrag(view, 240, 320 + 300);  // below the globe: no point grabbed
  // When BeginDrag grabs nothing, it leaves a zero anchor. Every later DragTo then returns false
  // and leaves the matrix untouched.
  EXPECT_EQ(view.dragAnchor, GlobeVector{});
  EXPECT_FALSE(DragTo(view, 300, 340));
  EXPECT_FALSE(DragTo(view, 200, 250));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(view.matrix.m[i], start.m[i]) << i;
}

TEST(GlobeMath, TiltStaysWithinAQuarterTurn) {
  GlobeView view = MakeView(100);
  // The matrix is reset on each pass, so each angle is a single turn from the identity.
  for (int32_t angle = -kPi; angle <= kPi; angle += 1717) {
    SetViewMatrix(view, GlobeMatrix{});
    RotateView(view, 0, angle);
    const int32_t tilt = GetViewTilt(view);
    EXPECT_GE(tilt, -kHalfPi) << angle;
    EXPECT_LT(tilt, kHalfPi) << angle;
    // the tilt is the turn about the horizontal axis, up to a half turn
    int32_t expected = -angle;
    while (expected >= kHalfPi) expected -= kPi;
    while (expected < -kHalfPi) expected += kPi;
    // Within 200 units of a quarter turn, the wrapped expected value can flip sign, so the
    // comparison is skipped. For example, an angle of 1717 expects a tilt of -1717.
    if (std::abs(std::abs(expected) - kHalfPi) > 200) {
      EXPECT_NEAR(tilt, expected, 60) << angle;
    }
  }
}

TEST(GlobeMath, FaceTableForRadius100AndFaces64) {
  GlobeView view = MakeView(100);
  auto texture = std::make_shared<CBitmapBuffer>();
  // A 384x64 surface holds six faces of 64 x 64, so faceExponent is 6.
  ASSERT_TRUE(texture->Create(384, 64, BB_FORMAT_RGB565));
  ASSERT_TRUE(BindTexture(view, texture));
  EXPECT_EQ(view.faceExponent, 6);
  EXPECT_EQ(view.faceMinorLimit, 75);  // IntSqrt(5000) + 5
  EXPECT_EQ(view.faceMajorMin, 52);    // IntSqrt(3333) - 5
  EXPECT_EQ(view.faceRowExponent, 6);  // 64 > 100 - 52 + 5
  auto entry = [&](int minor, int major) {
    // Rows are indexed by the minor offset shifted by faceRowExponent. Columns are the major
    // offset less faceMajorMin.
    return view.faceTable[(minor << view.faceRowExponent) + (major - view.faceMajorMin)];
  };
  EXPECT_EQ(entry(0, 100), 0);
  EXPECT_EQ(entry(30, 100), 18);   // 30 x 63 / 100
  EXPECT_EQ(entry(57, 58), 61);    // 57 x 63 / 58
  // Each entry is floor(minor x 63 / major). For example, 70 x 63 / 104 = 42.4, giving 42.
  EXPECT_EQ(entry(70, 104), 42);
  // 74 x 63 / 60 is 77.7, but it is clamped to the last column, 63.
  EXPECT_EQ(entry(74, 60), 63);    // never past the face's edge
}

TEST(GlobeMath, SurfaceLayoutAcceptance) {
  // The accepted cases are 16-bit surfaces six times wider than high, with heights of 64 and 512.
  // 360x60 is refused even though it has the same ratio.
  const struct { int width, height, bpp; bool accepted; } cases[] = {
      {384, 64, 16, true},  {3072, 512, 16, true}, {384, 65, 16, false},
      {360, 60, 16, false}, {384, 64, 8, false},   {385, 64, 16, false}, {0, 0, 16, false}};
  for (const auto& c : cases)
    EXPECT_EQ(IsAcceptedSurface(c.width, c.height, c.bpp), c.accepted) << c.width << "x" << c.height;
}

TEST(GlobeMath, GreatCircleBetweenTwoPlaces) {
  GlobeVector points[5];
  int32_t angle = 0;
  const GlobeVector from = LatLonToVector(0, 0), to = LatLonToVector(0, Degrees(90));
  // The path's five points run from longitude 0 to longitude 90 along the equator. angle receives
  // the turn between the ends.
  ASSERT_TRUE(GreatCirclePath(from, to, points, 5, angle));
  EXPECT_NEAR(angle, kHalfPi, 4);
  EXPECT_EQ(points[0], from);
  EXPECT_EQ(points[4], to);
  const GlobeVector middle = LatLonToVector(0, Degrees(45));
  EXPECT_LE(MaxAbsComponent(Sub(points[2], middle)), 12);
  for (const GlobeVector& p : points) EXPECT_NEAR(VectorLength(p), kOne, 16);
  // Identical endpoints give no plane to turn in, so the call fails.
  EXPECT_FALSE(GreatCirclePath(from, from, points, 5, angle));
}

TEST(GlobeMath, SubsolarPointAtEquinoxesAndSolstices) {
  const struct { WORD year, month, day, hour; int32_t lat, lon; } cases[] = {
      {2026, 3, 20, 12, -27, 122},  {2026, 6, 21, 12, 1407, 19},
      {2026, 12, 21, 12, -1405, -32}, {2026, 9, 23, 0, 26, 10688}};
  for (const auto& c : cases) {
    SYSTEMTIME t{};
    t.wYear = c.year;
    t.wMonth = c.month;
    t.wDay = c.day;
    t.wHour = c.hour;
    int32_t lat = 0, lon = 0;
    GetSubsolarMinutes(t, lat, lon);
    EXPECT_NEAR(lat, c.lat, 1) << c.month << "/" << c.day;
    EXPECT_NEAR(lon, c.lon, 1) << c.month << "/" << c.day;
    const GlobeVector sun = GetSubsolarPoint(t);
    EXPECT_NEAR(VectorLength(sun), kOne, 8);
  }
}

TEST(GlobeMath, SubsolarPointCountsTheLeapDayOfEachYear) {
  SYSTEMTIME t{};
  t.wYear = 2023;
  t.wMonth = 3;
  t.wDay = 1;
  t.wHour = 12;
  int32_t lat = 0, lon = 0;
  // This call's results are overwritten below and never checked.
  GetSubsolarMinutes(t, lat, lon);  // a common year first
  t.wYear = 2024;
  t.wMonth = 2;
  t.wDay = 29;
  int32_t leapDay = 0, nextDay = 0;
  GetSubsolarMinutes(t, leapDay, lon);
  t.wMonth = 3;
  t.wDay = 1;
  GetSubsolarMinutes(t, nextDay, lon);
  // From February 29 to March 1, latitude moves by 23. This shows that February 29 is counted as
  // its own day in a leap year.
  EXPECT_EQ(leapDay, -472);
  EXPECT_EQ(nextDay, -449);
}

}  // namespace
}  // namespace qor::globe
