// The Weather page's header framed by its skin: a skin with the corner picture "HeaderFrame"
// frames the header (above its separator) with that corner and its mirror images; a skin without
// one leaves the header unframed.
#include "screens/rows/weather_page_rows.h"

#include "cities/favorites_list.h"
#include "data/WeatherInfo.h"
#include "dialog_fixture.h"
#include "dialog_script.h"
#include "picture_support.h"
#include "plugin_context.h"

#include <gtest/gtest.h>

namespace {

using layout_test::PixelAt;
using layout_test::SkinPicture;

const char kRowsIndex[] = R"(<?xml version="1.0" encoding="utf-8"?>
<skin><item>
  <Int Name="MH_Height" Value="60"/>
  <Font Name="MH_TempFont" Face="Tahoma" HeightPxl="12"/>
  <Font Name="MH_CityNameFont" Face="Tahoma" HeightPxl="12"/>
  <Font Name="MH_UpdatedFont" Face="Tahoma" HeightPxl="10"/>
  <Rect Name="MH_IconRect" X="0" Y="0" Width="1" Height="1"/>
  <Rect Name="MH_TempRect" X="0" Y="0" Width="1" Height="1"/>
  <Rect Name="MH_CityNameRect" X="0" Y="0" Width="1" Height="1"/>
  <Rect Name="MH_UpdatedRect" X="0" Y="0" Width="1" Height="1"/>
  <Rect Name="MH_CityCountRect" X="0" Y="0" Width="1" Height="1"/>
</item></skin>)";

const uint8_t kCornerRed = 0xF8;

class HeaderFrameTest : public layout_test::DialogTest {
 protected:
  void SetUp() override { SetWeatherInfoMaker([] { return static_cast<IWeatherInfo*>(new CWeatherInfo); }); }
  void TearDown() override { SetWeatherInfoMaker(nullptr); }

  // The header laid out from the skin "Rows" and painted 100 x 60 over black; `withFrame` puts the
  // corner picture (6 x 6, red, opaque) in the skin.
  CBitmapBufferPtr PaintHeader(bool withFrame) {
    std::map<std::string, SkinPicture> pictures{
        {"weather_large", layout_test::SolidPicture(8, 8, 0, 0, 0)},
        {"weather_large_m", layout_test::SolidPicture(8, 8, 0, 0, 0)},
    };
    if (withFrame) {
      pictures["HeaderFrame"] = layout_test::SolidPicture(6, 6, kCornerRed, 0, 0);
      pictures["HeaderFrame_m"] = layout_test::SolidPicture(6, 6, 255, 255, 255);
    }
    WriteSkin("Rows", kRowsIndex, pictures);
    XmlLayouts::GetSkinFactory()->Clear();
    CDataBag bag;
    AddDataBagString(bag, DataBagId(XmlLayouts::LAYOUT_ID_SKIN), u"Rows");
    CComPtr<IDialogPluginCtx> context(new XmlLayouts::CPluginCtxImpl(bag));
    CComPtr<CWeatherHeaderListItem> header(new CWeatherHeaderListItem);
    EXPECT_EQ(S_OK, header->SetContext(context.Get()));
    CDayParts days[FORECAST_DAYS];
    EXPECT_EQ(S_OK, header->Init(nullptr, days, false));
    auto image = std::make_shared<CBitmapBuffer>();
    image->Create(100, 60, BB_FORMAT_RGB565);
    const RECT rect{0, 0, 100, 60};
    EXPECT_EQ(S_OK, header->Paint(image.get(), image->GetDC(), 0, &rect));
    return image;
  }
};

TEST_F(HeaderFrameTest, ASkinsCornerPictureFramesTheHeaderAboveItsSeparator) {
  const CBitmapBufferPtr framed = PaintHeader(true);
  const uint32_t red = 0xF800;
  // The separator is 2 pixels high at 96 dpi: the frame ends 2 pixels above the row's bottom.
  for (const POINT corner : {POINT{0, 0}, POINT{99, 0}, POINT{0, 57}, POINT{99, 57}, POINT{50, 0}, POINT{0, 30}})
    EXPECT_EQ(red, PixelAt(*framed, corner.x, corner.y)) << corner.x << "," << corner.y;
  EXPECT_EQ(0u, PixelAt(*framed, 50, 30)) << "the inside shows through";

  const CBitmapBufferPtr plain = PaintHeader(false);
  EXPECT_NE(red, PixelAt(*plain, 0, 0)) << "no corner picture: no frame";
  EXPECT_NE(red, PixelAt(*plain, 0, 30));
}

}  // namespace
