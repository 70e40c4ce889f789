// The "Weather" layout plugin drawn from the program's own skin (the "weather" strip nimbraskin
// draws at build time) at 96 dpi: a row of day cells 52 pixels wide, each the condition picture
// of a day and its temperatures, from the first day of the forecast that has data. A plugin
// taller than wide draws nothing.
#include "screens/lock_screen_plugin.h"

#include "cities/favorites_list.h"
#include "data/WeatherData.h"
#include "data/WeatherInfo.h"
#include "dialog_fixture.h"
#include "display_helpers.h"
#include "picture_support.h"
#include "screens/screen_openers.h"
#include "screens/screen_services.h"
#include "test_paths.h"

#include <win/kernel.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using layout_test::PixelAt;

enum : int { SKY = 1, TEMPERATURE = 2 };
// Conditions whose pictures differ: unknown (a grey ring, also the picture of a day without
// data), overcast and heavy snow.
const int kUnknown = 0, kOvercast = 5, kSnow = 11;
const int kCell = 52, kIcon = 24;  // at 96 dpi

// A period of 1 June 2026 + `day` at `hour` with the condition and the temperature.
IWeatherInfo* Period(int day, int hour, int sky, int temperature) {
  auto* info = new CWeatherInfo;
  SYSTEMTIME date{};
  date.wYear = 2026, date.wMonth = 6, date.wDay = static_cast<WORD>(1 + day);
  info->SetDate(&date);
  info->SetHour(hour);
  info->SetValue(SKY, sky, 0);
  info->SetValue(TEMPERATURE, temperature, 0);
  return info;
}

class LockScreenPluginTest : public layout_test::DialogTest {
 protected:
  void SetUp() override {
    SYSTEMTIME noon{};
    noon.wYear = 2026, noon.wMonth = 6, noon.wDay = 1, noon.wHour = 12;
    ASSERT_TRUE(qor::kernel::FreezeSystemTime(noon));
    SetWeatherInfoMaker([] { return static_cast<IWeatherInfo*>(new CWeatherInfo); });
    // The program's skin as the build drew it.
    const auto skin = device_.HostPath("\\Program Files\\Qor Weather\\skins\\default\\Weather.dat");
    std::filesystem::create_directories(skin.parent_path());
    std::filesystem::copy_file(qor::test::BuildOutput("skins/default/Weather.dat"), skin,
                               std::filesystem::copy_options::overwrite_existing);
    RegisterScreens(true);
    forecast_ = new CWeatherData;
    forecast_->AddRef();
    ScreenServices().forecast = [this](CFavoriteCity*) { return static_cast<IWeatherData*>(forecast_); };
    GetFavoritesList().RemoveAll();
    auto* city = new CFavoriteCity;
    city->id = 100;
    city->Name = u"Oslo";
    GetFavoritesList().Add(city);
  }
  void TearDown() override {
    content_ = nullptr;
    layoutManager_ = nullptr;
    GetFavoritesList().RemoveAll();
    ScreenServices().forecast = nullptr;
    forecast_->Release();
    RegisterScreens(false);
    SetWeatherInfoMaker(nullptr);
  }
  void Add(IWeatherInfo* info) {
    info->AddRef();
    forecast_->AddItem(info);
    info->Release();
  }
  // The layout with the plugin at 0, 0 in that size, painted.
  const CBitmapBuffer& Paint(int width, int height) {
    const std::string plugin = "<Plugin Name='W' Class='Qor.LSP.Weather' BoundRect='0,0," + std::to_string(width) + "," +
                               std::to_string(height) + "'><Int Name='Index' Value='0'/></Plugin>";
    content_ = OpenLayout(
        layout_test::SingleLayout(plugin, "<General Skin='Weather'><DefaultFont Face='Tahoma' HeightPxl='13' Color='FFFFFF'/></General>"),
        nullptr);
    EXPECT_TRUE(content_);
    EXPECT_TRUE(layoutManager_->ProcessPaint());
    return *layoutManager_->GetImage();
  }
  static int LitIn(const CBitmapBuffer& picture, int left, int top, int right, int bottom) {
    int lit = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) lit += PixelAt(picture, x, y) != 0;
    return lit;
  }
  // The strip's cell for the condition drawn alone in a square of the icon's size.
  static std::vector<uint32_t> IconAlone(int condition) {
    CSkinImage strip;
    const CRefPtr<UniformSkin::CSkin> skin = GetSkinByName(u"Weather");
    if (!skin) return {};
    const CSkinReadScope scope(skin.Get(), true, true);
    if (!skin->LoadImageFiles(u"weather.bmp", u"weather_m.bmp", strip, true, 0)) return {};
    CBitmapBuffer square;
    square.Create(kIcon, kIcon, BB_FORMAT_RGB565);
    DrawCenteredStripIcon(square, strip, RECT{0, 0, kIcon, kIcon}, condition);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kIcon; ++y)
      for (int x = 0; x < kIcon; ++x) pixels.push_back(PixelAt(square, x, y));
    return pixels;
  }
  static std::vector<uint32_t> IconAt(const CBitmapBuffer& picture, int left, int top) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kIcon; ++y)
      for (int x = 0; x < kIcon; ++x) pixels.push_back(PixelAt(picture, left + x, top + y));
    return pixels;
  }

  CWeatherData* forecast_ = nullptr;
  CRefPtr<XmlLayouts::CDialogContent> content_;
};

TEST_F(LockScreenPluginTest, TheSkinHoldsTheStripOfSquareCells) {
  const std::vector<uint32_t> unknown = IconAlone(kUnknown), overcast = IconAlone(kOvercast), snow = IconAlone(kSnow);
  ASSERT_EQ(unknown.size(), static_cast<size_t>(kIcon * kIcon)) << "weather.bmp and weather_m.bmp in the skin";
  EXPECT_NE(unknown, snow);
  EXPECT_NE(unknown, overcast);
  EXPECT_NE(overcast, snow);
  EXPECT_NE(unknown, std::vector<uint32_t>(unknown.size(), 0)) << "the picture shows";
}

TEST_F(LockScreenPluginTest, A200PixelStripShowsThreeCellsFromTheFirstDayWithData) {
  // Today has nothing; tomorrow is snowy (10 to 20 degrees), the day after overcast at 15.
  Add(Period(1, 3, kSnow, 10));
  Add(Period(1, 15, kSnow, 20));
  Add(Period(2, 15, kOvercast, 15));
  const CBitmapBuffer& picture = Paint(200, 40);
  layout_test::SavePicture(picture, "weather_plugin_200x40");
  const int iconTop = (40 - kIcon) / 2;
  EXPECT_EQ(IconAt(picture, 0, iconTop), IconAlone(kSnow)) << "the first cell is tomorrow";
  EXPECT_EQ(IconAt(picture, kCell, iconTop), IconAlone(kOvercast)) << "then the day after";
  EXPECT_EQ(IconAt(picture, 2 * kCell, iconTop), IconAlone(kUnknown)) << "a day without data: picture 0";
  // Tomorrow's night and day temperatures one over the other, right-aligned in the cell.
  EXPECT_GT(LitIn(picture, kIcon, 0, kCell, 20), 10) << "upper half";
  EXPECT_GT(LitIn(picture, kIcon, 20, kCell, 40), 10) << "lower half";
  // Three cells of 52 pixels: no fourth picture at 156; the last cell's text runs to the edge.
  EXPECT_EQ(LitIn(picture, 3 * kCell, iconTop, 3 * kCell + 12, iconTop + kIcon), 0);
  EXPECT_GT(LitIn(picture, 190, 0, 200, 40), 10) << "the last text right-aligned at 200";
}

TEST_F(LockScreenPluginTest, APluginTallerThanWideDrawsNothing) {
  Add(Period(0, 15, kUnknown, 20));
  EXPECT_EQ(LitIn(Paint(40, 200), 0, 0, 40, 200), 0);
  EXPECT_EQ(LitIn(Paint(40, 40), 0, 0, 40, 40), 0) << "nor one as high as wide";
  EXPECT_GT(LitIn(Paint(41, 40), 0, 0, 41, 40), 0) << "one pixel wider: one cell";
}

}  // namespace
