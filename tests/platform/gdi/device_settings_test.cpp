// Device settings: the default Pocket PC and settings changed per test.
#include <windows.h>

#include "temp_device.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using DeviceSettings = qor::test::DeviceTest;

// These are the values a device has before any settings are written.
TEST_F(DeviceSettings, DefaultsAreAVgaPocketPc) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 640);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 192);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 192);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 480);
  ReleaseDC(nullptr, screen);

  WCHAR platform[128] = {};
  // The platform string is written into the caller's buffer of 128 WCHARs.
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, 128, platform, 0));
  EXPECT_EQ(std::u16string(platform), u"PocketPC");

  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExW(&version));
  EXPECT_EQ(version.dwMajorVersion, 5u);
  EXPECT_EQ(version.dwMinorVersion, 2u);
  EXPECT_EQ(version.dwBuildNumber, 21234u);
  EXPECT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_CE));

  WCHAR measure[4] = {};
  // The count includes the terminator: "1" plus null gives 2.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4), 2);
  EXPECT_EQ(std::u16string(measure), u"1");
}

// Text is drawn at the screen's dpi: a line's height measured before and after a write.
int LineHeightNow() {
  // A memory DC draws at the screen's dpi; DT_CALCRECT only measures, and the result is left in r.
  HDC dc = CreateCompatibleDC(nullptr);
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, u"Ag", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  DeleteDC(dc);
  return r.bottom - r.top;
}

TEST_F(DeviceSettings, WrittenSettingsAreSeenAtOnce) {
  const int heightAt192 = LineHeightNow();
  qor::device_settings::Settings s;
  s.screenWidth = 240;
  s.screenHeight = 320;
  s.dpiX = s.dpiY = 96;
  s.platformType = u"Smartphone";
  s.oemInfo = u"Qorvex Wide 2";
  s.osBuild = 23090;
  s.measure = u"0";
  // Write takes effect at once; the calls that follow see the new values with no restart.
  ASSERT_TRUE(qor::device_settings::Write(s));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 96);
  // Halving the dpi from 192 to 96 roughly halves the line height, so twice the new height lands
  // within 2 of the old one.
  EXPECT_NEAR(LineHeightNow() * 2, heightAt192, 2);
  WCHAR oem[260] = {};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETOEMINFO, 260, oem, 0));
  EXPECT_EQ(std::u16string(oem), u"Qorvex Wide 2");
  WCHAR measure[4] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4);
  EXPECT_EQ(std::u16string(measure), u"0");
}

TEST_F(DeviceSettings, CallersMistakesAreRefused) {
  WCHAR small[4] = {};
  // A buffer too small for the string and its terminator fails rather than truncating.
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, 4, small, 0));  // "PocketPC" needs 9
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, 128, nullptr, 0));
  OSVERSIONINFOW version{};
  // A size field of 12 is smaller than OSVERSIONINFOW, so the call is refused.
  version.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionExW(&version));
  // With no buffer and size 0, the call returns the size needed; with a size of 1, it fails and
  // returns 0.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, nullptr, 0), 2);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, small, 1), 0);
}

TEST_F(DeviceSettings, DamagedScreenValuesFallBackToTheDefaults) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\System\\Platform", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // A width of zero and a LogPixelsY stored as a string are both values the settings reader must
  // reject.
  DWORD zero = 0;
  RegSetValueExW(key, u"ScreenWidth", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
  // 6 bytes holds "96" and its terminator: three UTF-16 characters of 2 bytes each.
  RegSetValueExW(key, u"LogPixelsY", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"96"), 6);
  RegCloseKey(key);
  // Writing back the current settings makes the damaged registry values be read again.
  qor::device_settings::Write(qor::device_settings::Current());  // reread
  // Both bad values fall back to the defaults, 480 and 192.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 192);
}

}  // namespace
