// The globe on the surface made from the earth picture: places known by their colour show up
// where the view puts them, lit or in the night as the sun stands.
#include "atmosphere.h"
#include "globe_view.h"
#include "picture_support.h"
#include "pixel565.h"
#include "skin.h"
#include "sun_position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qor::globe {
namespace {

int32_t Degrees(double d) { return static_cast<int32_t>(d * M_PI / 180.0 * 32768.0); }

CBitmapBufferPtr LoadSurface(int side) {
  const char* out = std::getenv("QOR_BUILD_OUT");
  if (out == nullptr) return nullptr;
  std::ifstream file(std::string(out) + "/globe/" + std::to_string(side) + "/Planes.bmp",
                     std::ios::binary);
  std::vector<BYTE> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return nullptr;
  return BitmapFromFileBytes(bytes.data(), bytes.size());
}

struct Globe {
  GlobeView view;
  explicit Globe(int side) {
    view.target = std::make_shared<CBitmapBuffer>();
    view.target->Create(480, 640, BB_FORMAT_RGB565);
    for (int y = 0; y < 640; ++y) std::fill_n(view.target->Row16(y), 480, WORD{0});
    SetCentre(view, 240, 320);
    SetRadius(view, 220);
    surfaceBound = BindTexture(view, LoadSurface(side));
  }
  bool surfaceBound = false;
  // the colour of the place at the given latitude and longitude as drawn
  bool ColourAt(double lat, double lon, int& r, int& g, int& b) {
    POINT p{};
    if (!ProjectToScreen(view, Degrees(lat), Degrees(lon), p)) return false;
    const WORD px = view.target->Row16(p.y)[p.x];
    r = layout::ExpandRed(px);
    g = layout::ExpandGreen(px);
    b = layout::ExpandBlue(px);
    return true;
  }
};

TEST(EarthSurface, BothScreenClassSurfacesAreAccepted) {
  for (int side : {256, 512}) {
    auto surface = LoadSurface(side);
    ASSERT_TRUE(surface) << side;
    EXPECT_EQ(surface->GetWidth(), 6 * side);
    EXPECT_EQ(surface->GetHeight(), side);
    EXPECT_EQ(surface->GetBpp(), 16);
  }
}

TEST(EarthSurface, KnownPlacesShowTheirColours) {
  Globe globe(512);
  ASSERT_TRUE(globe.surfaceBound);
  SetViewLatLon(globe.view, Degrees(20), Degrees(10));
  ASSERT_TRUE(RenderSphere(globe.view, nullptr));
  int r, g, b;
  ASSERT_TRUE(globe.ColourAt(23, 12, r, g, b));  // the Sahara: sand
  EXPECT_GT(r, b + 40);
  ASSERT_TRUE(globe.ColourAt(30, -40, r, g, b));  // the mid Atlantic: deep blue
  EXPECT_GT(b, r + 20);
  EXPECT_LT(r, 60);
  ASSERT_TRUE(globe.ColourAt(0, -5, r, g, b));  // the Gulf of Guinea
  EXPECT_GT(b, r);
  SetViewLatLon(globe.view, Degrees(-60), Degrees(0));
  ASSERT_TRUE(RenderSphere(globe.view, nullptr));
  ASSERT_TRUE(globe.ColourAt(-85, 30, r, g, b));  // Antarctica: ice
  EXPECT_GT(r, 180);
  EXPECT_GT(b, 180);
}

TEST(EarthSurface, PinnedDayAndNight) {
  Globe globe(512);
  ASSERT_TRUE(globe.surfaceBound);
  SetViewLatLon(globe.view, Degrees(30), Degrees(15));
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 6;
  t.wDay = 21;
  t.wHour = 17;
  globe.view.night = true;
  globe.view.sun = GetSubsolarPoint(t);
  ASSERT_TRUE(RenderSphere(globe.view, nullptr));
  CAtmosphere ring;
  ring.Build(219, 14, 6, 70);
  ring.Draw(*globe.view.target, 240, 320, nullptr);
  layout_test::SavePicture(*globe.view.target, "globe_earth_day_night");
  int r, g, b, nr, ng, nb;
  // at 17:00 UTC the sun is over the Atlantic: the Caribbean lit, the Indian Ocean at night
  ASSERT_TRUE(globe.ColourAt(20, -60, r, g, b));
  ASSERT_TRUE(globe.ColourAt(10, 70, nr, ng, nb));
  EXPECT_GT(b, nb * 2);
  EXPECT_EQ(layout_test::PictureHash(*globe.view.target), 10343583011208469341u);
}

}  // namespace
}  // namespace qor::globe
