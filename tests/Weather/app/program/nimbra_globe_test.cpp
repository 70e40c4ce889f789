// The globe on every screen shape the device has: portrait, landscape, square and tall, at 96 and
// at 192 dpi, and the square of 320 x 320 at 131. Opened from the Weather page's menu it fills the
// work area above its soft-key bar (no black strip beside or below it, the sphere whole), the
// weather frame's caption has its place on the screen, on a ground that keeps it legible over
// the sphere, and the bar's keys lead to its two options panels, which stay in the work area
// above the caption, clear of the bar, and back to the page. The globe stands still here (no
// night, no sky, no tour), so its screen is pinned by screenshots.
#include "contrast_ratio.h"
#include "layout_entries.h"
#include "nimbra_device.h"

#include <win/registry.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

namespace qor::test {
namespace {

struct GlobeCase {
  const char* name;
  int width, height, dpi;
  // Berlin on 1 June 2026 at 9:41: the globe shown on it, and after its menu and dialogs (the city
  // shown no more: its screen was covered).
  uint64_t globe, again;
};

void PrintTo(const GlobeCase& screen, std::ostream* out) { *out << screen.name; }

// "Globe Options" of the program's settings: bit 0 night, bit 1 sky, bit 2 tour.
void WriteGlobeOptions(DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Settings", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, u"Globe Options", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

class NimbraGlobeTest : public NimbraDevice, public ::testing::WithParamInterface<GlobeCase> {
 protected:
  RECT Entry(const char16_t* document, const char16_t* entry) {
    const GlobeCase& screen = GetParam();
    RECT rect{};
    EXPECT_TRUE(LayoutEntryOnScreen(document, entry, screen.width, screen.height, screen.dpi, &rect))
        << "no entry " << std::string(entry, entry + std::char_traits<char16_t>::length(entry));
    return rect;
  }
  // The globe once it has turned to its city and its fades have run (on a loaded machine later
  // than the ten seconds of Shot): the picture with that hash, or the last one after 30 seconds.
  Picture Settled(const std::string& name, uint64_t expected) {
    Picture shot;
    for (int i = 0; i < 3 && shot.Hash() != expected; ++i) shot = Shot(name, expected);
    return shot;
  }
  std::string Tap(const char16_t* document, const char16_t* entry) {
    const GlobeCase& screen = GetParam();
    return TapEntry(document, entry, screen.width, screen.height, screen.dpi);
  }
};

bool IsBlack(COLORREF c) { return GetRValue(c) < 12 && GetGValue(c) < 12 && GetBValue(c) < 12; }
// The bar's dark blue (0C 13 30) as the 16-bit screen keeps it.
bool IsBar(COLORREF c) { return GetRValue(c) < 0x14 && GetGValue(c) < 0x1C && GetBValue(c) > 0x28 && GetBValue(c) < 0x38; }
bool IsWhite(COLORREF c) { return GetRValue(c) > 240 && GetGValue(c) > 240 && GetBValue(c) > 240; }

int Count(const Picture& shot, const RECT& r, bool (*test)(COLORREF)) {
  int n = 0;
  for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, shot.height); ++y)
    for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, shot.width); ++x) n += test(shot.At(x, y));
  return n;
}

// Most of the rectangle in that colour (a panel at its opacity over the dimmed globe).
bool Covered(const Picture& shot, const RECT& r, COLORREF colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = shot.At(x, y);
      n += std::abs(GetRValue(c) - GetRValue(colour)) < 24 && std::abs(GetGValue(c) - GetGValue(colour)) < 24 &&
           std::abs(GetBValue(c) - GetBValue(colour)) < 24;
    }
  return n * 2 > (r.right - r.left) * (r.bottom - r.top);
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

TEST_P(NimbraGlobeTest, TheGlobeFillsTheScreenAndItsKeysLeadToItsOptionsAndBack) {
  const GlobeCase& screen = GetParam();
  const std::string name = std::string("globe_") + screen.name;
  const auto s = [&](int v) { return v * screen.dpi / 96; };
  UseScreen(screen.width, screen.height, screen.dpi);
  WriteGlobeOptions(0);  // no night, no sky, no tour: a globe that stands still
  pid_t nimbra = 0;
  const HWND window = StartOnBerlin(&nimbra);
  ASSERT_NE(window, nullptr);
  // The page once it stands (its forecast and observation drawn): two pictures alike.
  uint64_t page = Shot(name + "_1_page").Hash();
  for (int i = 0; i < 20; ++i) {
    const uint64_t again = Shot(name + "_1_page").Hash();
    if (again == page) break;
    page = again;
  }

  ASSERT_TRUE(Call("key softkey2"));
  ASSERT_TRUE(Call(Tap(u"WeatherMenu", u"Item1004")));
  const Picture globe = Settled(name + "_2_globe", screen.globe);
  EXPECT_EQ(globe.Hash(), screen.globe);
  // The work area below the task bar, the bar at its foot across the whole width.
  const RECT work{0, s(26), screen.width, screen.height};
  const RECT bar = Entry(u"Globe", u"Bar");
  // (On the screen of 320 x 320 at 131 dpi the frame is a pixel narrower than the screen and the
  // bar a pixel wider, as the weather program's other screens there: content wider than the
  // window would scroll sideways.)
  const int narrower = screen.width == 320 && screen.dpi == 131 ? 1 : 0;
  EXPECT_EQ(bar.left, 0);
  EXPECT_EQ(bar.right, screen.width + narrower);
  EXPECT_EQ(bar.bottom, screen.height);
  const int barMiddle = (bar.top + bar.bottom) / 2;
  EXPECT_TRUE(IsBar(globe.At(s(2), barMiddle))) << std::hex << globe.At(s(2), barMiddle);
  EXPECT_TRUE(IsBar(globe.At(screen.width - s(2), barMiddle))) << std::hex << globe.At(screen.width - s(2), barMiddle);
  EXPECT_GT(Count(globe, Entry(u"Globe", u"LeftText"), IsWhite), s(20)) << "no label on the left soft key";
  EXPECT_GT(Count(globe, Entry(u"Globe", u"RightText"), IsWhite), s(20)) << "no label on the right soft key";
  // The globe's frame fills the work area above the bar (the sphere's background is this device's
  // black, a frame left short would leave the bar or a column of the page beside it), and the
  // sphere, as large as the frame's shorter side allows, stands whole in its middle: it reaches
  // the frame's edges across that side and stops short of them along the other.
  const RECT site = Entry(u"Globe", u"Globe");
  EXPECT_EQ(site.left, 0);
  EXPECT_EQ(site.top, work.top);
  EXPECT_EQ(site.right, screen.width - narrower);
  EXPECT_EQ(site.bottom, bar.top);
  const int cx = (site.left + site.right) / 2, cy = (site.top + site.bottom) / 2;
  const int r = std::min(site.right - site.left, site.bottom - site.top) / 2;
  for (const POINT inside :
       {POINT{cx - r + s(3), cy}, POINT{cx + r - s(3), cy}, POINT{cx, cy - r + s(3)}, POINT{cx, cy + r - s(3)}})
    EXPECT_FALSE(IsBlack(globe.At(inside.x, inside.y))) << "the sphere does not reach " << inside.x << "," << inside.y;
  for (const POINT outside : {POINT{cx - r - s(8), cy + r / 2}, POINT{cx + r + s(8), cy + r / 2},
                              POINT{cx - r / 2, cy - r - s(8)}, POINT{cx - r / 2, cy + r + s(8)}}) {
    if (PtInRect(&site, outside)) {
      EXPECT_TRUE(IsBlack(globe.At(outside.x, outside.y))) << "the sphere reaches past " << outside.x << "," << outside.y;
    }
  }
  // The frame's date: on the screen, above the bar, inside the globe's frame.
  const RECT date = Entry(u"Globe", u"FrameDate");
  EXPECT_TRUE(Inside(date, site)) << date.left << "," << date.top << " " << date.right << "," << date.bottom;

  // The right soft key: the globe's menu over the globe, above the bar. (What the dimmed globe
  // under a menu or a dialog shows depends on when it last drew: those pictures are kept, and
  // checked by the menu's and the panels' own colours, not pinned.)
  ASSERT_TRUE(Call("key softkey2"));
  const RECT box = Entry(u"GlobeMenu", u"Box");
  EXPECT_TRUE(Inside(box, RECT{0, work.top, screen.width, bar.top}));
  const Picture menu = Shot(name + "_3_menu");
  EXPECT_TRUE(Covered(menu, box, RGB(0x20, 0x30, 0x50))) << "no menu";
  // Its first entry opens the globe's options (night, tour, cities), its second the sky's (the
  // weather layers): each whole in the work area above the frame's caption, so that neither the
  // bar with its keys' labels nor the caption is covered.
  const RECT room{0, work.top, screen.width, date.top};
  const struct {
    const char16_t* item;
    const char16_t* document;
    const char* picture;
  } panels[] = {{u"Item5001", u"GlobeOptions", "_4_options"}, {u"Item5005", u"SkyOptions", "_6_sky"}};
  for (const auto& shown : panels) {
    SCOPED_TRACE(shown.picture);
    if (shown.item != panels[0].item) {
      ASSERT_TRUE(Call("key softkey2"));
    }
    ASSERT_TRUE(Call(Tap(u"GlobeMenu", shown.item)));
    const RECT panel = Entry(shown.document, u"Panel");
    EXPECT_TRUE(Inside(panel, room)) << panel.left << "," << panel.top << " " << panel.right << "," << panel.bottom
                                     << " reaches past " << room.bottom;
    const Picture open = Shot(name + shown.picture);
    EXPECT_TRUE(Covered(open, panel, RGB(0x10, 0x20, 0x50))) << "no panel";
    // The bar with its keys' labels shows as under the menu (dimmed alike), nothing of the
    // panel over it.
    int covered = 0;
    for (int y = bar.top; y < bar.bottom; ++y)
      for (int x = bar.left; x < std::min<int>(bar.right, screen.width); ++x) covered += open.At(x, y) != menu.At(x, y);
    EXPECT_EQ(covered, 0) << "the panel covers pixels of the bar";
    ASSERT_TRUE(Call("key back"));
    EXPECT_EQ(Settled(name + (shown.item == panels[0].item ? "_5_globe_again" : "_7_globe_again"), screen.again).Hash(),
              screen.again);
  }

  // The left soft key goes back to the page.
  ASSERT_TRUE(Call("key softkey1"));
  EXPECT_EQ(Shot(name + "_8_page_again", page).Hash(), page);

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

// With the sky on, the caption at the foot of the globe's frame names the weather layer (or the
// time of its frame). It lies off the sphere or on a ground of its own, so that white cloud under
// it never washes it out: around its letters (its box's top and bottom rows, which they do not
// reach) every pixel keeps a contrast of 4.5 to the letters' white, whatever the globe shows
// there.
TEST_P(NimbraGlobeTest, TheSkysCaptionStandsOnAGroundOfItsOwn) {
  const GlobeCase& screen = GetParam();
  const std::string name = std::string("globe_") + screen.name;
  const auto s = [&](int v) { return v * screen.dpi / 96; };
  UseScreen(screen.width, screen.height, screen.dpi);
  WriteGlobeOptions(2);  // the sky on; no night, no tour
  pid_t nimbra = 0;
  const HWND window = StartOnBerlin(&nimbra);
  ASSERT_NE(window, nullptr);
  Shot(name + "_sky_1_page");
  ASSERT_TRUE(Call("key softkey2"));
  ASSERT_TRUE(Call(Tap(u"WeatherMenu", u"Item1004")));

  const RECT site = Entry(u"Globe", u"Globe"), caption = Entry(u"Globe", u"FrameDate");
  // The weakest contrast of the letters' white to the caption box's top and bottom rows.
  const auto weakestAround = [&](const Picture& shot) {
    double weakest = 21;
    for (const int y : {caption.top, caption.bottom - 1})
      for (int x = caption.left; x < caption.right; ++x) weakest = std::min(weakest, Contrast(RGB(255, 255, 255), shot.At(x, y)));
    return weakest;
  };
  // The globe comes in over the page and paints the caption once it has a frame: the picture
  // judged is the first with the caption's letters and its ground both painted (or the last one
  // seen when that never comes).
  Picture sky;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  do {
    sky = Shot(name + "_sky_2_globe");
  } while (!(Count(sky, caption, IsWhite) > s(12) && weakestAround(sky) >= 4.5) &&
           std::chrono::steady_clock::now() < deadline);

  const int cx = (site.left + site.right) / 2, cy = (site.top + site.bottom) / 2;
  const int r = std::min(site.right - site.left, site.bottom - site.top) / 2;
  // The caption's point nearest the sphere's centre.
  const int nx = std::clamp<int>(cx, caption.left, caption.right - 1), ny = std::clamp<int>(cy, caption.top, caption.bottom - 1);
  const bool offTheSphere = (nx - cx) * (nx - cx) + (ny - cy) * (ny - cy) >= r * r;
  RECT ground{};
  const bool onAGround = LayoutEntryOnScreen(u"Globe", u"CaptionGround", screen.width, screen.height, screen.dpi, &ground) &&
                         Inside(caption, ground);
  EXPECT_TRUE(offTheSphere || onAGround) << "the caption lies on the sphere with nothing under it";
  EXPECT_GT(Count(sky, caption, IsWhite), s(12)) << "no caption";
  EXPECT_GE(weakestAround(sky), 4.5) << "the caption's ground is too light for its white letters";

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

// A slow drag: the pen pressed left of the middle on the centre row (Berlin, where the globe
// stands), moved, held still, moved on and only then lifted. The globe follows each move while the
// pen is still down - it turns about its vertical axis, carrying Berlin's marker to the right -
// without waiting for the pen's next move or its lift.
class NimbraGlobePenTest : public NimbraDevice {};

// The middle column of Berlin's marker (red-orange, or yellow while highlighted) in the rows
// around `y`; -1 when none is there.
int MarkerColumn(const Picture& shot, const RECT& site, int y, int band) {
  long long sum = 0, n = 0;
  for (int row = std::max<int>(y - band, site.top); row < std::min<int>(y + band, site.bottom); ++row)
    for (int x = site.left; x < site.right; ++x) {
      const COLORREF c = shot.At(x, row);
      if (GetRValue(c) > 200 && GetBValue(c) < 90) sum += x, ++n;
    }
  return n < 8 ? -1 : static_cast<int>(sum / n);
}

TEST_F(NimbraGlobePenTest, TheGlobeFollowsASlowDragBeforeTheLift) {
  constexpr int kWidth = 240, kHeight = 320, kDpi = 96;
  UseScreen(kWidth, kHeight, kDpi);
  WriteGlobeOptions(0);  // no night, no sky, no tour: the globe stands still
  pid_t nimbra = 0;
  const HWND window = StartOnBerlin(&nimbra);
  ASSERT_NE(window, nullptr);
  Shot("globe_pen_1_page");
  ASSERT_TRUE(Call("key softkey2"));
  ASSERT_TRUE(Call(TapEntry(u"WeatherMenu", u"Item1004", kWidth, kHeight, kDpi)));
  RECT site{};
  ASSERT_TRUE(LayoutEntryOnScreen(u"Globe", u"Globe", kWidth, kHeight, kDpi, &site));
  const int cx = (site.left + site.right) / 2, cy = (site.top + site.bottom) / 2;
  // The screen once `ready` holds for Berlin's marker column, or as it is after 30 seconds.
  const auto markerWhen = [&](const std::string& name, const std::function<bool(int)>& ready) {
    std::vector<uint8_t> png;
    int column = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      Picture shot;
      if (Call("screen", nullptr, &png) && DecodePng(png, &shot) && shot.width == kWidth && shot.height == kHeight)
        column = MarkerColumn(shot, site, cy, 8);
    } while (!ready(column) && std::chrono::steady_clock::now() < deadline);
    Keep(png, name + ".png");
    return column;
  };
  // The globe turned to Berlin: its marker in the middle.
  const int before = markerWhen("globe_pen_2_globe", [&](int x) { return std::abs(x - cx) <= 3; });
  ASSERT_LE(std::abs(before - cx), 3) << "Berlin is not in the middle of the globe";

  const std::string row = " " + std::to_string(cy);
  ASSERT_TRUE(Call("pen down " + std::to_string(cx - 60) + row));
  ASSERT_TRUE(Call("pen move " + std::to_string(cx - 30) + row));
  // Held still: the globe has turned by the first move (about 15 degrees: 32 px at its radius).
  const int first = markerWhen("globe_pen_3_held", [&](int x) { return x >= cx + 20; });
  EXPECT_GE(first, cx + 20) << "the globe did not follow the pen while it was held";
  ASSERT_TRUE(Call("pen move " + std::to_string(cx + 30) + row));
  // Moved on and held again: further still (about 45 degrees in all: 84 px).
  const int second = markerWhen("globe_pen_4_moved_on", [&](int x) { return x >= cx + 60; });
  EXPECT_GE(second, cx + 60) << "the globe did not follow the pen's second move before the lift";
  ASSERT_TRUE(Call("pen up " + std::to_string(cx + 30) + row));

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, NimbraGlobeTest,
                         ::testing::Values(GlobeCase{"Qvga", 240, 320, 96, 6591378633843922657ull, 5701273922942919322ull},
                                           GlobeCase{"Vga", 480, 640, 192, 81684014412390809ull, 3293649588785031018ull},
                                           GlobeCase{"QvgaLandscape", 320, 240, 96, 17085967586155336128ull, 14218148016576762319ull},
                                           GlobeCase{"VgaLandscape", 640, 480, 192, 7351356050955309771ull, 7981663743112108089ull},
                                           GlobeCase{"Square", 240, 240, 96, 7991180070248119238ull, 12469570399049921055ull},
                                           GlobeCase{"VgaSquare", 480, 480, 192, 11531959012997535849ull, 11531959012997535849ull},
                                           GlobeCase{"SmallSquare", 320, 320, 131, 14481949672912957473ull, 14481949672912957473ull},
                                           GlobeCase{"Tall", 480, 800, 192, 7475685867709190553ull, 16764722458184101738ull}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor::test
