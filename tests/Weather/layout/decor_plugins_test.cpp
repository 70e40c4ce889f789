// The decorative plugins drawn into the manager's image from a skin made in the test: rectangles,
// the plain background, framed panels and their opacity, the gradient background's strip, the
// scroll bar, and the menu button pressed by a soft key.
#include "dialog_fixture.h"
#include "picture_support.h"

namespace {

using namespace XmlLayouts;
using layout_test::PixelAt;

class DecorPluginsTest : public layout_test::DialogTest {
 protected:
  void SetUp() override {
    using layout_test::SolidPicture;
    // Frame: a 9 x 9 nine-cell picture, red corners, green edges, a blue centre
    layout_test::SkinPicture frame = SolidPicture(9, 9, 0, 255, 0);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x) {
        uint8_t* p = &frame.rgba[(y * 9 + x) * 4];
        const bool cornerX = x < 3 || x >= 6, cornerY = y < 3 || y >= 6;
        if (cornerX && cornerY) p[0] = 255, p[1] = 0, p[2] = 0;
        if (!cornerX && !cornerY) p[0] = 0, p[1] = 0, p[2] = 255;
      }
    WriteSkin("Decor", R"(<skin><item>
      <Bitmap Name="Frame" Image="Frame.bmp" Mask="Frame_m.bmp"/>
      <Bitmap Name="TabIcons" Image="Tabs.bmp" Mask="Tabs_m.bmp"/>
    </item></skin>)",
              {{"Frame", frame}, {"Frame_m", SolidPicture(9, 9, 255, 255, 255)},
               {"Tabs", SolidPicture(8, 16, 255, 255, 255)}, {"Tabs_m", SolidPicture(8, 16, 255, 255, 255)},
               {"Background_m", SolidPicture(4, 4, 255, 255, 255)}});
    WriteSkin("Bordered", R"(<skin><item>
      <Bitmap Name="Border" Image="Border.bmp" Mask="Border_m.bmp"/>
      <Int Name="BackgrdOpacity" Value="255"/>
    </item></skin>)",
              {{"Border", SolidPicture(16, 2, 255, 255, 255)}, {"Border_m", SolidPicture(16, 2, 255, 255, 255)}});
  }

  CBitmapBuffer& Paint() {
    EXPECT_TRUE(layoutManager_->ProcessPaint());
    return *layoutManager_->GetImage();
  }
};

TEST_F(DecorPluginsTest, RectangleFilledOrBorderOnly) {
  ASSERT_TRUE(OpenLayout(layout_test::SingleLayout(
      "<Plugin Name='Fill' Class='Qor.LSP.Rect' BoundRect='0,0,10,10'><Int Name='LineColor' Value='65280'/>"
      "<Int Name='LineOpacity' Value='255'/></Plugin>"
      "<Plugin Name='Border' Class='Qor.LSP.Rect' BoundRect='20,0,10,10'><Int Name='LineColor' Value='16777215'/>"
      "<Int Name='LineOpacity' Value='511'/><Int Name='BorderOnly' Value='1'/><Int Name='BorderSize' Value='2'/></Plugin>"),
                         nullptr));
  CBitmapBuffer& image = Paint();
  EXPECT_EQ(0x07E0u, PixelAt(image, 5, 5));
  // the border is two pixels wide on every side; the 6 x 6 inside stays black
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{20, 0}, {21, 5}, {29, 9}, {25, 8}, {28, 4}})
    EXPECT_EQ(0xFFFFu, PixelAt(image, x, y)) << x << "," << y;
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{22, 2}, {27, 7}, {25, 5}})
    EXPECT_EQ(0u, PixelAt(image, x, y)) << x << "," << y;
}

TEST_F(DecorPluginsTest, PlainBackgroundIsWhiteWithoutAColourAndBlackWithoutAHue) {
  ASSERT_TRUE(OpenLayout(layout_test::SingleLayout("<Plugin Name='A' Class='Qor.LSP.SimpleBackgrd' BoundRect='0,0,10,10'/>"
                                "<Plugin Name='B' Class='Qor.LSP.SimpleBackgrd' BoundRect='20,0,10,10'>"
                                "<Int Name='BackgrdColor' Value='255'/></Plugin>"),
                         nullptr));
  CBitmapBuffer& image = Paint();
  EXPECT_EQ(0xFFFFu, PixelAt(image, 5, 5));
  EXPECT_EQ(0u, PixelAt(image, 25, 5));
}

// Without BackgroundOpacity in the layout and BackgrdOpacity in the skin, 179.
TEST_F(DecorPluginsTest, FrameWithBackgroundDrawsItsNineCellsAtTheDefaultOpacity) {
  const auto content = OpenLayout(
      layout_test::SingleLayout("<Plugin Name='F' Class='Qor.LSP.FrameWithBackground' Skin='Decor' BoundRect='10,10,30,20'>"
             "<Int Name='BackgroundColor' Value='16711680'/></Plugin>"),
      nullptr);
  ASSERT_TRUE(content);
  auto* frame = PluginAs<CDlgPluginFrameWithBackground>(*content, u"F");
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(179, frame->GetOpacity());
  CBitmapBuffer& image = Paint();
  // the mask's 255 at opacity 179 blends at 255 * 179 / 256 = 178: red 31 * 178 / 256 = 21
  EXPECT_EQ(static_cast<uint32_t>(21 << 11), PixelAt(image, 10, 10));
  EXPECT_EQ(static_cast<uint32_t>(21 << 11), PixelAt(image, 39, 29));
  EXPECT_EQ(static_cast<uint32_t>(43 << 5), PixelAt(image, 20, 10));  // green edge: 63 * 178 / 256
  EXPECT_EQ(21u, PixelAt(image, 25, 20));  // the blue centre colour fills the inside
  EXPECT_EQ(0u, PixelAt(image, 45, 20));
  layout_test::SavePicture(image, "frame_with_background");
}

// The plain frame: eight 2 x 2 border tiles around the background colour, at the skin's opacity.
TEST_F(DecorPluginsTest, FrameDrawsItsBorderTiles) {
  const auto content = OpenLayout(layout_test::SingleLayout(
      "<Plugin Name='F' Class='Qor.LSP.Frame' Skin='Bordered' BoundRect='10,10,20,10'><Int Name='BackgroundColor' Value='255'/></Plugin>"),
      nullptr);
  ASSERT_TRUE(content);
  ASSERT_NE(nullptr, PluginAs<CDlgPluginFrame>(*content, u"F"));
  CBitmapBuffer& image = Paint();
  EXPECT_EQ(0xFFFFu, PixelAt(image, 10, 10));
  EXPECT_EQ(0xFFFFu, PixelAt(image, 29, 19));
  EXPECT_EQ(0xF800u, PixelAt(image, 20, 15));  // the red background inside
  EXPECT_EQ(0u, PixelAt(image, 9, 9));
}

TEST_F(DecorPluginsTest, AFrameNarrowerThanTwoCellsFailsToLoad) {
  const auto content = OpenLayout(
      layout_test::SingleLayout("<Plugin Name='F' Class='Qor.LSP.FrameWithBackground' Skin='Decor' BoundRect='10,10,5,20'/>"), nullptr);
  ASSERT_TRUE(content);
  EXPECT_EQ(nullptr, content->GetLayout());  // the layout failed: nothing laid out
  EXPECT_EQ(0u, PixelAt(Paint(), 11, 11));
}

TEST_F(DecorPluginsTest, GradientStripIsBuiltOncePerHeight) {
  const auto content = OpenLayout(layout_test::SingleLayout("<Plugin Name='G' Class='Qor.LSP.GradBackground' Skin='Decor'/>"), nullptr);
  ASSERT_TRUE(content);
  auto* background = PluginAs<CGradBkgLockScreenPlugin>(*content, u"G");
  ASSERT_NE(nullptr, background);
  Paint();
  layoutManager_->Invalidate(FALSE);
  CBitmapBuffer& image = Paint();
  EXPECT_EQ(1, background->StripBuilds());
  EXPECT_EQ(0xFFFFu, PixelAt(image, 1, 1));  // white through the 4 x 4 mask
  EXPECT_EQ(0u, PixelAt(image, 100, 100));   // black without a system hue
  layoutManager_->Refresh();
  Paint();
  EXPECT_EQ(2, background->StripBuilds());  // a new layout rebuilds it
}

// Content twice the window's height at position 0: the thumb covers the track's upper half.
TEST_F(DecorPluginsTest, ScrollBarThumbShowsTheVisiblePart) {
  const auto content = OpenLayout(
      layout_test::SingleLayout("<Plugin Name='Tall' Class='Qor.LSP.Generic' BoundRect='0,0,240,640'/>"
             "<Plugin Name='Bar' Class='Qor.LSP.ScrollBar'/>"),
      nullptr);
  ASSERT_TRUE(content);
  CBitmapBuffer& image = Paint();
  // 3 pixels wide at 96 dpi; white at 200 over black in the thumb, at 100 below it
  const uint32_t thumb = PixelAt(image, 238, 10), track = PixelAt(image, 238, 300);
  EXPECT_EQ(static_cast<uint32_t>((24 << 11) | (49 << 5) | 24), thumb);
  EXPECT_EQ(static_cast<uint32_t>((12 << 11) | (24 << 5) | 12), track);
  EXPECT_EQ(thumb, PixelAt(image, 238, 159));
  EXPECT_EQ(track, PixelAt(image, 238, 161));
  EXPECT_EQ(0u, PixelAt(image, 236, 10));
}

TEST_F(DecorPluginsTest, MenuButtonPressedAndReleasedByItsSoftKeyIsActivatedOnce) {
  const auto content = OpenLayout(
      layout_test::SingleLayout("<Plugin Name='M' Class='Qor.LSP.Menu' Skin='Decor' BoundRect='0,280,120,40'>"
             "<Int Name='Image' Value='0'/><Int Name='LeftSoftKey' Value='1'/></Plugin>"),
      nullptr);
  ASSERT_TRUE(content);
  auto* menu = PluginAs<CDlgPluginAction>(*content, u"M");
  ASSERT_NE(nullptr, menu);
  layoutManager_->OnSoftKey(SOFT_KEY_LEFT, 0);
  EXPECT_EQ(0, menu->Activations());
  layoutManager_->OnSoftKey(SOFT_KEY_LEFT, SOFT_KEY_UP_FLAG);
  EXPECT_EQ(1, menu->Activations());
  layoutManager_->OnSoftKey(SOFT_KEY_LEFT, SOFT_KEY_UP_FLAG);  // an up without a down does nothing
  layoutManager_->OnSoftKey(SOFT_KEY_RIGHT, 0);
  layoutManager_->OnSoftKey(SOFT_KEY_RIGHT, SOFT_KEY_UP_FLAG);
  EXPECT_EQ(1, menu->Activations());
}

}  // namespace
