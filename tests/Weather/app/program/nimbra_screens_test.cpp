// Each screen of Nimbra.exe on the four screen shapes it meets: portrait and landscape, at 96 and
// at 192 dpi. The Weather page, a day's details reached by tapping its row and the City screen
// reached by the soft keys are pinned by screenshots; in landscape the wider layouts fill the
// screen's width and keep their bar at its foot.
#include "nimbra_device.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace qor::test {
namespace {

struct ScreenCase {
  const char* name;
  int width, height, dpi;
  // Berlin on 1 June 2026 at 9:41: the page, Tuesday's details, the City screen.
  uint64_t page, details, cities;
};

void PrintTo(const ScreenCase& screen, std::ostream* out) { *out << screen.name; }

class NimbraScreensTest : public NimbraDevice, public ::testing::WithParamInterface<ScreenCase> {};

// The bar's dark blue (0C 13 30) as the 16-bit screen keeps it.
bool IsBar(COLORREF c) { return GetRValue(c) < 0x14 && GetGValue(c) < 0x1C && GetBValue(c) > 0x28 && GetBValue(c) < 0x38; }

TEST_P(NimbraScreensTest, PageDetailsAndCitiesFillTheScreen) {
  const ScreenCase& screen = GetParam();
  UseScreen(screen.width, screen.height, screen.dpi);
  ASSERT_TRUE(StartDevice());
  ASSERT_TRUE(FollowCity(2950159, u"Berlin", u"DE"));
  const pid_t nimbra = StartNimbra("");
  ASSERT_NE(nimbra, 0);
  const HWND window = WaitForWindow();
  ASSERT_NE(window, nullptr);
  const auto s = [&](int v) { return v * screen.dpi / 96; };
  const std::string name = screen.name;

  const Picture page = Shot(name + "_1_page", screen.page);
  ASSERT_EQ(page.width, screen.width);
  ASSERT_EQ(page.height, screen.height);
  EXPECT_EQ(page.Hash(), screen.page);

  // Tuesday's row, the first under the header, opens its details.
  ASSERT_TRUE(Call("tap " + std::to_string(s(120)) + " " + std::to_string(s(145))));
  const Picture details = Shot(name + "_2_details", screen.details);
  EXPECT_EQ(details.Hash(), screen.details);
  // The bar with Back and Sources lies along the foot of the screen, across its whole width.
  const int barMiddle = screen.height - s(12);
  EXPECT_TRUE(IsBar(details.At(s(2), barMiddle))) << std::hex << details.At(s(2), barMiddle);
  EXPECT_TRUE(IsBar(details.At(screen.width - s(2), barMiddle))) << std::hex << details.At(screen.width - s(2), barMiddle);

  ASSERT_TRUE(Call("key softkey1"));  // Back
  EXPECT_EQ(Shot(name + "_3_page_again", screen.page).Hash(), screen.page);
  ASSERT_TRUE(Call("key softkey1"));  // the cities
  const Picture cities = Shot(name + "_4_cities", screen.cities);
  EXPECT_EQ(cities.Hash(), screen.cities);
  EXPECT_TRUE(IsBar(cities.At(screen.width - s(2), barMiddle))) << std::hex << cities.At(screen.width - s(2), barMiddle);

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, NimbraScreensTest,
                         ::testing::Values(ScreenCase{"Vga", 480, 640, 192, 8699576462115240933ull, 7159142761965250980ull,
                                                      12673811237826020989ull},
                                           ScreenCase{"Qvga", 240, 320, 96, 4908535456390518350ull, 16129046334780441498ull,
                                                      3951930210550558914ull},
                                           ScreenCase{"VgaLandscape", 640, 480, 192, 3526282383391873965ull,
                                                      17340554613890429774ull, 10220103162807907181ull},
                                           ScreenCase{"QvgaLandscape", 320, 240, 96, 8922952632304614978ull,
                                                      10197862843568959910ull, 8969519151257129250ull}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor::test
