// What the device says about itself: screen, platform type, OEM text, OS version, locale.
//
// The answers come from the device settings under HKEY_LOCAL_MACHINE "\System\Platform";
// missing values give a 480 x 640, 192-dpi Pocket PC running Windows Mobile 6.5
// (Windows CE 5.2, build 21234). Tests change them with qor::device_settings::Write.
#pragma once

#include <win/locale.h>
#include <win/types.h>

#include <string>

// ---- SystemParametersInfo --------------------------------------------------------------------
#define SPI_GETWORKAREA 48
#define SPI_GETPLATFORMTYPE 257
#define SPI_GETOEMINFO 258

BOOL SystemParametersInfoW(UINT action, UINT param, PVOID data, UINT winIni);
#define SystemParametersInfo SystemParametersInfoW

// ---- GetVersionEx ----------------------------------------------------------------------------
#define VER_PLATFORM_WIN32_CE 3

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
typedef OSVERSIONINFOW OSVERSIONINFO;
typedef OSVERSIONINFOW* LPOSVERSIONINFOW;
typedef OSVERSIONINFOW* LPOSVERSIONINFO;

// Fails (FALSE, ERROR_INVALID_PARAMETER) unless dwOSVersionInfoSize is the structure's size.
BOOL GetVersionExW(LPOSVERSIONINFOW info);
#define GetVersionEx GetVersionExW

// GetLocaleInfo and the other locale calls: <win/locale.h>.

// ---- device settings -------------------------------------------------------------------------
namespace qor::device_settings {

struct Settings {
  int screenWidth = 480;
  int screenHeight = 640;
  int dpiX = 192;
  int dpiY = 192;
  std::u16string platformType = u"PocketPC";
  std::u16string oemInfo = u"Qor Reference Device";
  DWORD osMajor = 5;
  DWORD osMinor = 2;
  DWORD osBuild = 21234;
  std::u16string measure = u"1";  // LOCALE_IMEASURE: "0" metric, "1" U.S.
};

// The settings of the current device (cached; reread when the device root changes or after
// Write).
Settings Current();
// Writes every field under HKLM "\System\Platform" and makes this process use them at once.
// Other processes see them when they start.
bool Write(const Settings& settings);

}  // namespace qor::device_settings
