/*
 * Holds the device helpers. The screen DPI is read once into two globals, and ScaleY scales from
 * 96 dpi through MulDivRound. The screen shape, platform and OS version tests each cache their
 * answer in a function static on the first call, so later changes are not seen. The phone status
 * is read from the registry on every call, and only from version class 4 upward.
 */
#include "device/screen_helpers.h"

#include "localizer/localizer.h"

#include <cstdlib>

namespace {

int g_dpiX = 0;
int g_dpiY = 0;

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

}  // namespace

int MulDivRound(int value, int multiplier, int divisor) {
  if (!divisor) return 0;
  // Rounding works on the magnitude, so halves go away from zero: MulDivRound(-5, 3, 2) gives (15
  // + 1) / 2 = 8 and then -8.
  long long magnitude = std::llabs(static_cast<long long>(value));
  long long result = (magnitude * multiplier + (divisor >> 1)) / divisor;
  return static_cast<int>(value < 0 ? -result : result);
}

void InitScreenDpi() {
  // A DPI of 0 counts as not read yet, so a zero from GetDeviceCaps is asked again on the next
  // call.
  if (g_dpiX) return;
  HDC screen = GetDC(nullptr);
  g_dpiY = GetDeviceCaps(screen, LOGPIXELSY);
  g_dpiX = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
}

int GetScreenDpiX() {
  InitScreenDpi();
  return g_dpiX;
}

int GetScreenDpiY() {
  InitScreenDpi();
  return g_dpiY;
}

// Example: 7 at 144 dpi gives (1008 + 48) / 96 = 11.
int ScaleY(int value) { return MulDivRound(value, GetScreenDpiY(), 96); }

BOOL IsHiResScreen() {
  static int cached = -1;
  if (cached < 0) cached = ScreenWidth() > 400 ? 1 : 0;
  return cached;
}

BOOL Is320x320Screen() {
  static int cached = -1;
  if (cached < 0) cached = ScreenWidth() == 320 && ScreenHeight() == 320 ? 1 : 0;
  return cached;
}

BOOL IsSquareScreen() {
  static int cached = -1;
  if (cached < 0) cached = ScreenWidth() == ScreenHeight() ? 1 : 0;
  return cached;
}

BOOL IsSmartphone() {
  static int cached = -1;
  if (cached < 0) {
    WCHAR platform[128] = {};
    cached = SystemParametersInfoW(SPI_GETPLATFORMTYPE, 128, platform, 0) && _wcsicmp(platform, u"Smartphone") == 0;
  }
  return cached;
}

BOOL IsOsBuildAbove22999() {
  static int cached = -1;
  if (cached >= 0) return cached;
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  // A failure is not cached and is tried again on the next call, whereas GetOSVersionClass caches
  // 0.
  if (!GetVersionExW(&info)) return FALSE;
  cached = info.dwBuildNumber > 22999 ? 1 : 0;
  return cached;
}

int OSVersionClassOf(DWORD major, DWORD minor, DWORD build) {
  // Major goes in the top byte, minor (clamped to 255) in the next, and build (clamped to 65535)
  // in the low 16 bits: 5.2 build 21000 gives 0x05025208 and class 6, and build 23000 gives class
  // 7.
  DWORD v = (major << 24) | ((minor < 255 ? minor : 255) << 16) | (build < 65535 ? build : 65535);
  if (v < 0x03000000) return 0;
  if (v < 0x04000000) return 1;
  if (v < 0x04150000) return 2;
  if (v < 0x05000000) return 3;
  if (v < 0x05020000) return 4;
  if (v < 0x05025208) return 5;
  if (v < 0x050259D8) return 6;
  return 7;
}

int GetOSVersionClass() {
  static int cached = -1;
  if (cached < 0) {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    // A failed version query is cached as class 0.
    cached = GetVersionExW(&info) ? OSVersionClassOf(info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber) : 0;
  }
  return cached;
}

DWORD GetPhoneStatus() {
  // Below class 4 the registry is not read, and the result is 0.
  if (GetOSVersionClass() < 4) return 0;
  DWORD status = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\System\\State\\Phone", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD value = 0, size = sizeof value, type = 0;
    // Only a REG_DWORD value is taken; any other type leaves the status at 0.
    if (RegQueryValueExW(key, u"Status", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD)
      status = value;
    RegCloseKey(key);
  }
  return status;
}

BOOL IsMetricLocale() {
  WCHAR measure[4] = {};
  // Only the exact text "0" counts as metric; a failed call gives FALSE.
  return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4) && wcscmp(measure, u"0") == 0;
}
