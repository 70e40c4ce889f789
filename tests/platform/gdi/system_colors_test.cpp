// System colours: the device's defaults and the theme's values in the registry.
#include <windows.h>

#include "gdi_test_support.h"
#include "temp_device.h"

#include <gtest/gtest.h>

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

TEST_F(SystemColors, DefaultsWithoutATheme) {
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE | SYS_COLOR_INDEX_FLAG), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(-1), 0u);
  EXPECT_EQ(GetSysColor(29), 0u);
  EXPECT_EQ(GetSysColorBrush(29), nullptr);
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
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
}

}  // namespace
