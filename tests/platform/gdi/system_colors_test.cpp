// System colours: the device's defaults and the theme's values in the registry.
#include <windows.h>

#include "contrast_ratio.h"
#include "gdi_test_support.h"
#include "temp_device.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using SystemColors = qor::test::DeviceTest;

void WriteThemeValue(const WCHAR* name, DWORD type, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Color", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(&value), sizeof value), ERROR_SUCCESS);
  RegCloseKey(key);
}

// The suite's palette (assets/README.md): what every program draws with when the device has no
// theme.
TEST_F(SystemColors, DefaultsWithoutATheme) {
  const struct {
    int index;
    COLORREF colour;
  } defaults[] = {
      {COLOR_WINDOW, RGB(255, 255, 255)},        {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
      {COLOR_HIGHLIGHT, RGB(40, 86, 153)},       {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
      {COLOR_ACTIVECAPTION, RGB(40, 86, 153)},   {COLOR_GRADIENTACTIVECAPTION, RGB(40, 86, 153)},
      {COLOR_CAPTIONTEXT, RGB(255, 255, 255)},   {COLOR_MENU, RGB(32, 48, 80)},
      {COLOR_MENUTEXT, RGB(255, 255, 255)},      {COLOR_GRAYTEXT, RGB(128, 128, 128)},
      {COLOR_BTNFACE, RGB(192, 192, 192)},       {COLOR_BTNTEXT, RGB(0, 0, 0)},
      {COLOR_WINDOWFRAME, RGB(0, 0, 0)},
  };
  for (const auto& d : defaults) EXPECT_EQ(GetSysColor(d.index), d.colour) << "colour " << d.index;
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE | SYS_COLOR_INDEX_FLAG), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(-1), 0u);
  EXPECT_EQ(GetSysColor(29), 0u);
  EXPECT_EQ(GetSysColorBrush(29), nullptr);
}

using qor::test::Contrast;

// Every text the platform draws on a default ground reads at 4.5:1 or better; greyed text, which
// is not meant to be read at a glance, at 3:1 on the grounds it is drawn on.
TEST_F(SystemColors, DefaultTextsStandOutFromTheirGrounds) {
  const struct {
    const char* where;
    int text, ground;
    double least;
  } pairs[] = {
      {"page", COLOR_WINDOWTEXT, COLOR_WINDOW, 4.5},
      {"selected row, message box title", COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT, 4.5},
      {"caption", COLOR_CAPTIONTEXT, COLOR_ACTIVECAPTION, 4.5},
      {"dialog title in the accent", COLOR_HIGHLIGHT, COLOR_WINDOW, 4.5},
      {"menu entry", COLOR_MENUTEXT, COLOR_MENU, 4.5},
      {"button", COLOR_BTNTEXT, COLOR_BTNFACE, 4.5},
      {"greyed menu entry", COLOR_GRAYTEXT, COLOR_MENU, 3.0},
      {"greyed text on the page", COLOR_GRAYTEXT, COLOR_WINDOW, 3.0},
  };
  for (const auto& p : pairs)
    EXPECT_GE(Contrast(GetSysColor(p.text), GetSysColor(p.ground)), p.least) << p.where;
  // The highlighted menu entry must be told from the others.
  EXPECT_GE(Contrast(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_MENU)), 1.5);
}

TEST_F(SystemColors, ThemeValuesNamedByIndexReplaceTheDefaults) {
  WriteThemeValue(u"13", REG_DWORD, RGB(0x31, 0x82, 0xCE));  // COLOR_HIGHLIGHT
  WriteThemeValue(u"5", REG_DWORD, 0xFF00F0F0);              // the top byte is not a colour
  WriteThemeValue(u"8", REG_BINARY, RGB(9, 9, 9));           // not a DWORD: ignored
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0x31, 0x82, 0xCE));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x0000F0F0u);
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));

  // The system brush and a (COLOR_x + 1) brush paint in the theme's colour too.
  LOGBRUSH lb{};
  ASSERT_EQ(GetObjectW(GetSysColorBrush(COLOR_HIGHLIGHT), sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbColor, RGB(0x31, 0x82, 0xCE));
  qor::test::MemoryCanvas canvas(4, 2);
  RECT left{0, 0, 2, 2}, right{2, 0, 4, 2};
  FillRect(canvas.dc(), &left, GetSysColorBrush(COLOR_HIGHLIGHT));
  FillRect(canvas.dc(), &right, reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_HIGHLIGHT + 1)));
  HBRUSH plain = CreateSolidBrush(RGB(0x31, 0x82, 0xCE));
  RECT probe{0, 1, 1, 2};
  FillRect(canvas.dc(), &probe, plain);
  DeleteObject(plain);
  EXPECT_EQ(GetPixel(canvas.dc(), 1, 0), GetPixel(canvas.dc(), 0, 1));
  EXPECT_EQ(GetPixel(canvas.dc(), 3, 0), GetPixel(canvas.dc(), 0, 1));
}

TEST(SystemColorsAcrossDevices, EachDeviceHasItsOwnTheme) {
  {
    qor::test::TempDevice themed;
    WriteThemeValue(u"13", REG_DWORD, RGB(1, 2, 3));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(1, 2, 3));
  }
  qor::test::TempDevice plain;
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(40, 86, 153));
}

}  // namespace
