// Scaling arithmetic, OS version classes, font heights and screen facts.
#include "handset/dialog_fonts.h"
#include "handset/screen_helpers.h"
#include "localizer/localizer.h"

#include "temp_device.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Each row is traced as value times multiplier over divisor, rounded: 13*131/96 is 17.74 and gives
// 18, -13 gives -18, and 1*1/2 is exactly 0.5 and goes to 1 or -1 by sign. 100000*192 is
// 19,200,000, which still fits in an int.
TEST(MulDivRound, RoundsHalfAwayFromZeroKeepingTheSign) {
  const struct {
    int value, multiplier, divisor, expected;
  } table[] = {
      {13, 192, 96, 26}, {-13, 131, 96, -18}, {0, 131, 96, 0}, {1, 1, 2, 1},
      {-1, 1, 2, -1},    {13, 131, 96, 18},   {7, 0, 96, 0},   {100000, 192, 96, 200000},
  };
  for (const auto& r : table)
    EXPECT_EQ(MulDivRound(r.value, r.multiplier, r.divisor), r.expected) << r.value << "*" << r.multiplier << "/" << r.divisor;
}

// For major 5, minor 2, the build splits classes at 21000 and 23000. Minor 20 against 21 splits
// major 4, a large minor such as 300 stays class 3, and major 6 lands in the top class.
TEST(OSVersionClass, VersionBoundaries) {
  const struct {
    DWORD major, minor, build;
    int expected;
  } table[] = {
      {2, 12, 0, 0},     {3, 0, 0, 1},     {4, 20, 0, 2},    {4, 21, 0, 3},     {5, 0, 0, 4},
      {5, 1, 500, 4},    {5, 2, 20999, 5}, {5, 2, 21000, 6}, {5, 2, 21234, 6},  {5, 2, 22999, 6},
      {5, 2, 23000, 7},  {5, 2, 99999, 7}, {4, 300, 0, 3},   {6, 0, 0, 7},
  };
  for (const auto& r : table)
    EXPECT_EQ(OSVersionClassOf(r.major, r.minor, r.build), r.expected) << r.major << "." << r.minor << "." << r.build;
}

// The heights for 131 and 96 dpi are negative (em heights) and the 192 dpi ones positive. With
// large fonts, 28 at 192 dpi becomes 30, one pixel scaled by 192/96, while -17 at 131 dpi moves by
// the rounded 131/96, which is 1.
TEST(FontHeights, DialogAndListFontsPerScreen) {
  EXPECT_EQ(DialogFontHeight(TRUE, 131, FALSE), -17);
  EXPECT_EQ(DialogFontHeight(TRUE, 96, FALSE), -13);
  EXPECT_EQ(DialogFontHeight(FALSE, 192, FALSE), 26);
  EXPECT_EQ(DialogFontHeight(FALSE, 192, TRUE), 28);
  EXPECT_EQ(ScaledFontHeight(28, 192, TRUE), 30);  // large-fonts mode adds a scaled pixel
  EXPECT_EQ(ScaledFontHeight(26, 192, FALSE), 26);
  EXPECT_EQ(ScaledFontHeight(-17, 131, TRUE), -18);  // an em height grows the other way
  // List font heights step up at 128 and 192 dpi, and the large variant is one or two pixels more.
  const struct {
    int dpi;
    int normal, large;
  } list[] = {{96, 15, 16}, {127, 15, 16}, {128, 20, 21}, {191, 20, 21}, {192, 29, 31}};
  for (const auto& r : list) {
    EXPECT_EQ(ListFontHeight(r.dpi, FALSE), r.normal) << r.dpi;
    EXPECT_EQ(ListFontHeight(r.dpi, TRUE), r.large) << r.dpi;
  }
}

using ScreenFacts = qor::test::DeviceTest;

// The device's default settings give 192 dpi, build class 6, no phone status and a 26-pixel bold
// Tahoma dialog font.
TEST_F(ScreenFacts, DefaultPocketPc) {
  EXPECT_EQ(GetScreenDpiY(), 192);
  EXPECT_TRUE(IsHiResScreen());
  EXPECT_FALSE(IsSquareScreen());
  EXPECT_FALSE(Is320x320Screen());
  EXPECT_FALSE(IsSmartphone());
  EXPECT_FALSE(IsOsBuildAbove22999());
  EXPECT_EQ(GetOSVersionClass(), 6);
  EXPECT_FALSE(IsMetricLocale());
  EXPECT_EQ(GetPhoneStatus(), 0u);
  LOGFONTW lf{};
  // GetObjectW returns the bytes it wrote, so a full LOGFONTW shows the handle is a font.
  ASSERT_EQ(GetObjectW(GetDialogFont(TRUE), sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfHeight, 26);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"Tahoma");
  EXPECT_EQ(GetDialogFont(TRUE), GetDialogFont(TRUE));  // made once
  ASSERT_EQ(GetObjectW(GetListFont(), sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfHeight, 29);
}

// A 320 by 320 screen at 131 dpi counts as square but not high resolution, and a measure of "0" is
// read as metric.
TEST_F(ScreenFacts, SquareMetricSmartphoneWithPhoneStatus) {
  qor::device_settings::Settings s;
  s.screenWidth = s.screenHeight = 320;
  s.dpiX = s.dpiY = 131;
  s.platformType = u"smartphone";
  s.measure = u"0";
  ASSERT_TRUE(qor::device_settings::Write(s));
  HKEY key = nullptr;
  // The phone status is a DWORD under the system state key and is read back unchanged.
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\System\\State\\Phone", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  DWORD status = 0x200;
  RegSetValueExW(key, u"Status", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&status), sizeof status);
  RegCloseKey(key);
  EXPECT_TRUE(IsSmartphone());
  EXPECT_TRUE(IsSmartphonePlatform());
  EXPECT_TRUE(IsSquareScreen());
  EXPECT_TRUE(Is320x320Screen());
  EXPECT_FALSE(IsHiResScreen());
  EXPECT_TRUE(IsMetricLocale());
  EXPECT_EQ(GetPhoneStatus(), 0x200u);
  LOGFONTW lf{};
  // At 131 dpi the dialog font takes the same em height the FontHeights table gives for that
  // density.
  GetObjectW(GetDialogFont(FALSE), sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, -17);
}

TEST_F(ScreenFacts, LargeFontsModeFromTheLanguageFile) {
  // The language file entry alone switches large fonts on: the bold dialog font becomes 30 pixels
  // at normal weight and the list font 31.
  std::ofstream(device_.HostPath("\\lang.txt"), std::ios::binary) << "_LARGE_SMALL_FONTS|1\n";
  ASSERT_TRUE(GetLocalizer().Load(u"\\lang.txt"));
  EXPECT_TRUE(UseLargeFonts());
  LOGFONTW lf{};
  GetObjectW(GetDialogFont(TRUE), sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, 30);
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  GetObjectW(GetListFont(), sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, 31);
  // Unloading the language file switches large fonts off again.
  GetLocalizer().Unload();
  EXPECT_FALSE(UseLargeFonts());
}

}  // namespace
