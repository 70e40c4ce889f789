// The globe's zoom control, shown at its right edge while the pen zooms: its plus and minus read
// on its ground at 4.5:1 or better over whatever the globe shows behind it (black space beside
// the sphere in landscape, the sphere itself where the sphere fills the width), on each shape of
// screen.
#include "contrast_ratio.h"
#include "layout_entries.h"
#include "nimbra_device.h"
#include "wait_until.h"

#include <win/registry.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <ostream>
#include <string>

namespace qor::test {
namespace {

struct ZoomCase {
  const char* name;
  int width, height, dpi;
};

void PrintTo(const ZoomCase& screen, std::ostream* out) { *out << screen.name; }

class NimbraGlobeZoomTest : public NimbraDevice, public ::testing::WithParamInterface<ZoomCase> {};

// The colour most of the rectangle has.
COLORREF MostCommon(const Picture& shot, const RECT& r) {
  std::map<COLORREF, int> colours;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) ++colours[shot.At(x, y)];
  COLORREF common = 0;
  int most = 0;
  for (const auto& [colour, count] : colours)
    if (count > most) most = count, common = colour;
  return common;
}

// Of the rectangle's pixels, the one that stands out most from `ground`, and how many have it.
std::pair<COLORREF, int> MostDistinct(const Picture& shot, const RECT& r, COLORREF ground) {
  std::map<COLORREF, int> colours;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) ++colours[shot.At(x, y)];
  std::pair<COLORREF, int> best{ground, 0};
  double contrast = 1;
  for (const auto& [colour, count] : colours)
    if (Contrast(colour, ground) > contrast) contrast = Contrast(colour, ground), best = {colour, count};
  return best;
}

TEST_P(NimbraGlobeZoomTest, ThePlusAndMinusReadOnTheControlsGround) {
  const ZoomCase& screen = GetParam();
  const auto s = [&](int v) { return v * screen.dpi / 96; };
  UseScreen(screen.width, screen.height, screen.dpi);
  HKEY key = nullptr;  // "Globe Options" 0: no night, no sky, no tour, a globe that stands still
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Settings", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD options = 0;
  RegSetValueExW(key, u"Globe Options", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&options), sizeof options);
  RegCloseKey(key);
  pid_t nimbra = 0;
  const HWND window = StartOnBerlin(&nimbra);
  ASSERT_NE(window, nullptr);
  const std::string name = std::string("globe_zoom_") + screen.name;
  Shot(name + "_1_page");
  ASSERT_TRUE(Call("key softkey2"));
  ASSERT_TRUE(Call(TapEntry(u"WeatherMenu", u"Item1004", screen.width, screen.height, screen.dpi)));
  // The globe settled: turned to Berlin, its start-up fades run (the same picture twice).
  Picture settled = Shot(name + "_2_globe");
  for (int i = 0; i < 5; ++i) {
    const Picture again = Shot(name + "_2_globe");
    if (again.Hash() == settled.Hash()) break;
    settled = again;
  }
  RECT site{};
  ASSERT_TRUE(LayoutEntryOnScreen(u"Globe", u"Globe", screen.width, screen.height, screen.dpi, &site));
  site.right = std::min<LONG>(site.right, screen.width);
  const int middle = (site.top + site.bottom) / 2;
  const RECT control{site.right - s(16), middle - s(60), site.right, middle + s(60)};

  // The control, 16 x 120 units, stands against the right edge, centred on the globe's height:
  // its ground is taken from the middle of its track, its signs (12 units in from its ends)
  // from inside it, clear of its rounded ends and whatever lies beside them.
  const RECT track{site.right - s(12), middle - s(20), site.right - s(4), middle + s(20)};
  const RECT plus{site.right - s(12), middle - s(54), site.right - s(4), middle - s(42)};
  const RECT minus{site.right - s(12), middle + s(42), site.right - s(4), middle + s(54)};
  const std::pair<RECT, const char*> signs[] = {{plus, "the plus"}, {minus, "the minus"}};
  auto signsRead = [&](const Picture& shot) {
    const COLORREF ground = MostCommon(shot, track);
    for (const auto& [sign, what] : signs) {
      const auto [ink, pixels] = MostDistinct(shot, sign, ground);
      if (pixels < s(4) || Contrast(ink, ground) < 4.5) return false;
    }
    return true;
  };

  // The pen pressed in the zoom strip along the right edge and drawn up: zooming in. The control
  // shows, whole, from the first picture drawn after the zoom until 1.5 seconds after the pen's
  // last move, so the pen moves a pixel before each picture until one shows the control. A change
  // under the control's place alone does not tell: the pen's press first hides the city's box that
  // lies there, and a loaded machine may take that picture before the zoom's.
  const std::string x = std::to_string(site.right - s(8)) + " ";
  ASSERT_TRUE(Call("pen down " + x + std::to_string(middle + s(20))));
  ASSERT_TRUE(Call("pen move " + x + std::to_string(middle + s(10))));
  Picture zooming;
  std::vector<uint8_t> png;
  int moves = 0;
  qor::test::WaitUntil([&] {
    if (!Call("pen move " + x + std::to_string(middle - s(20) - moves++ % 2)) || !Call("screen", nullptr, &png) ||
        !DecodePng(png, &zooming))
      return false;
    return signsRead(zooming);
  }, std::chrono::seconds(30), std::chrono::milliseconds(0));
  Keep(png, name + "_3_zooming.png");
  bool zoomed = false;
  for (int y = track.top; y < track.bottom && !zoomed; ++y)
    for (int cx = control.left; cx < control.right && !zoomed; ++cx) zoomed = zooming.At(cx, y) != settled.At(cx, y);
  ASSERT_TRUE(zoomed) << "the globe does not zoom";
  ASSERT_TRUE(Call("pen up " + x + std::to_string(middle - s(20))));

  const COLORREF ground = MostCommon(zooming, track);
  for (const auto& [sign, what] : signs) {
    const auto [ink, pixels] = MostDistinct(zooming, sign, ground);
    EXPECT_GE(pixels, s(4)) << what << " is not drawn";
    EXPECT_GE(Contrast(ink, ground), 4.5) << what << std::hex << ": " << ink << " on " << ground;
  }

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, NimbraGlobeZoomTest,
                         ::testing::Values(ZoomCase{"Qvga", 240, 320, 96}, ZoomCase{"Vga", 480, 640, 192},
                                           ZoomCase{"QvgaLandscape", 320, 240, 96}, ZoomCase{"VgaLandscape", 640, 480, 192},
                                           ZoomCase{"Square", 240, 240, 96}, ZoomCase{"VgaSquare", 480, 480, 192},
                                           ZoomCase{"SmallSquare", 320, 320, 131}, ZoomCase{"Tall", 480, 800, 192}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor::test
