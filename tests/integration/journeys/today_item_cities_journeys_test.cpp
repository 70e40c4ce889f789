// The Today item with many cities, and adding one from it: the tab of the city shown stays
// readable however many cities share the header, and "Add City..." cancelled returns the person
// to the home screen they came from.
//
// Each journey runs on a staged device (journey_device.h) driven through the screen program's
// pen and keys; the device's clock is the real one.
#include "journey_steps.h"

#include <win/gdi.h>
#include <win/screen_link.h>
#include <win/window.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace qor::test {
namespace {

// A name as the item draws the current city's tab: its bold font (the system font's face at 22
// pixels on a screen wider than 400), white on black. Coverage per pixel, rows top-down.
struct Glyphs {
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;
  uint8_t At(int x, int y) const { return coverage[static_cast<size_t>(y) * width + x]; }
};

Glyphs DrawnName(const std::u16string& name, int height) {
  Glyphs glyphs;
  LOGFONTW font{};
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(font), &font);
  font.lfHeight = -height;
  font.lfWeight = FW_BOLD;
  HFONT bold = CreateFontIndirectW(&font);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFont = SelectObject(dc, bold);
  SIZE size{};
  GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &size);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.cx;
  info.bmiHeader.biHeight = -size.cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    ExtTextOutW(dc, 0, 0, 0, nullptr, name.c_str(), static_cast<UINT>(name.size()), nullptr);
    glyphs.width = size.cx;
    glyphs.height = size.cy;
    const int stride = (3 * size.cx + 3) & ~3;
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x) glyphs.coverage.push_back(static_cast<const uint8_t*>(bits)[y * stride + 3 * x + 1]);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
  }
  SelectObject(dc, oldFont);
  DeleteDC(dc);
  DeleteObject(bold);
  return glyphs;
}

// The band's most common colour: its ground.
COLORREF Ground(const Picture& picture, const RECT& band) {
  std::map<COLORREF, int> counts;
  for (int y = band.top; y < band.bottom; ++y)
    for (int x = band.left; x < band.right; ++x) ++counts[picture.At(x, y)];
  return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// Whether the whole name is written somewhere in the band: where its letters are solid the
// screen is not the ground, and where they leave the ground it is the ground.
bool ShowsWholeName(const Picture& picture, const RECT& band, const Glyphs& name) {
  if (name.width == 0) return false;
  const COLORREF ground = Ground(picture, band);
  for (int top = band.top; top + name.height <= band.bottom; ++top) {
    for (int left = band.left; left + name.width <= band.right; ++left) {
      bool match = true;
      for (int y = 0; y < name.height && match; ++y) {
        for (int x = 0; x < name.width && match; ++x) {
          const uint8_t c = name.At(x, y);
          const bool onGround = picture.At(left + x, top + y) == ground;
          if ((c >= 224 && onGround) || (c == 0 && !onGround)) match = false;
        }
      }
      if (match) return true;
    }
  }
  return false;
}

class TodayItemCitiesJourneys : public JourneySteps {
 protected:
  // The item's header band on the screen (the tabs on top, 32 device pixels high at 480 wide).
  RECT HeaderBand(HWND item) const {
    RECT r{};
    GetWindowRect(item, &r);
    return RECT{r.left, r.top, r.right, r.top + 32};
  }
};

// Ten cities, the most the item follows: the shown city's tab is as wide as its name, first
// with the Today icon over the first tab, then the last tab's city, chosen with a tap at the
// item's right edge.
TEST_F(TodayItemCitiesJourneys, TheShownCitysTabIsReadableWithTenCities) {
  JourneyOptions options;
  options.setupCities = {"DE:Berlin", "FR:Paris", "JP:Tokyo",  "GB:London", "ES:Madrid",
                         "IT:Rome",   "AT:Vienna", "NO:Oslo", "PE:Lima",   "EG:Cairo"};
  options.startNimbra = false;
  ASSERT_TRUE(StartStaged(options));
  ASSERT_EQ(width_, 480);
  const HWND item = TodayItem();
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(Setting(u"Today header", 0), 0u);  // tabs
  ASSERT_TRUE(WaitUntil([&] {
    RECT r{};
    return GetWindowRect(item, &r) && r.bottom - r.top > S(40);
  }));
  ASSERT_TRUE(WaitUntil([] { return StoredFavourites().size() == 10; }));
  auto current = [] { return (Setting(u"Views options") >> 8) & 0xFF; };
  ASSERT_EQ(current(), 0u);
  const Picture first = Look("today_ten_cities_first");
  EXPECT_TRUE(ShowsWholeName(first, HeaderBand(item), DrawnName(u"Berlin", 22)))
      << "the first city's tab, under the Today icon, does not read \"Berlin\"";

  const RECT band = HeaderBand(item);
  ASSERT_TRUE(Call("tap " + std::to_string(band.right - S(3)) + " " + std::to_string(band.top + S(8))));
  ASSERT_TRUE(WaitUntil([&] { return current() == 9; })) << "the tap at the right edge chose city " << current();
  const Picture last = LookWhen("today_ten_cities_last", [&](const Picture& p) {
    return ShowsWholeName(p, HeaderBand(item), DrawnName(u"Cairo", 22));
  });
  EXPECT_TRUE(ShowsWholeName(last, HeaderBand(item), DrawnName(u"Cairo", 22))) << "the last tab does not read \"Cairo\"";
}

// "Add City..." from the item's menu while the weather program runs behind the home screen: the
// program shows its Add City sheet; cancelled, the person is back on the home screen.
TEST_F(TodayItemCitiesJourneys, CancellingAddCityFromTheItemReturnsToTheHomeScreen) {
  ASSERT_TRUE(StartStaged());
  ASSERT_NE(ProgramWindow(), nullptr);
  ASSERT_TRUE(ShowHomeScreen());
  const HWND item = TodayItem();
  ASSERT_NE(item, nullptr);
  const HWND home = GetParent(item);
  // The item's menu: "Add City...", its first entry.
  ASSERT_TRUE(ChooseFromItemMenu(item, "down return"));
  ASSERT_NE(sheet_ = WaitForTopWindow(u"Add City"), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return Front() == sheet_; })) << "in front: " << Narrow(TitleOf(Front()).c_str());
  Look("today_add_city_sheet");
  ASSERT_TRUE(SoftKey(1));  // Cancel
  ASSERT_TRUE(SheetClosed());
  EXPECT_TRUE(WaitUntil([&] { return Front() == home && IsWindowVisible(item); }, 5000))
      << "in front after cancelling: " << Narrow(TitleOf(Front()).c_str());
  EXPECT_FALSE(screen_link::InputPanelUp());
  Look("today_add_city_cancelled");
  EXPECT_EQ(StoredFavourites().size(), 1u) << "nothing was added";
}

}  // namespace
}  // namespace qor::test
