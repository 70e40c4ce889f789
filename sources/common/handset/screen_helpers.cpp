/*
 * Reads screen, platform and OS facts once per device and keeps them through CPerDeviceValue,
 * which recomputes when the device generation changes. The screen dpi is one kept pair, read by
 * ReadDpi and shared by both axis getters and ScaleY. Each screen or platform test keeps its own
 * value in a function-local static. A compute that returns false is not kept and is retried on the
 * next call. GetPhoneStatus and IsMetricLocale read fresh on every call.
 */
#include "handset/screen_helpers.h"

#include "handset/per_device_value.h"
#include "localizer/localizer.h"

#include <cstdlib>
#include <utility>

namespace {

struct Dpi {
  int x = 0;
  int y = 0;
};

CPerDeviceValue<Dpi> g_dpi;

bool ReadDpi(Dpi* dpi) {
  HDC screen = GetDC(nullptr);
  dpi->y = GetDeviceCaps(screen, LOGPIXELSY);
  dpi->x = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  // When the horizontal value is 0 the pair is not kept, and the next getter call reads the screen
  // again.
  return dpi->x != 0;  // kept once the horizontal value is known
}

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

}  // namespace

// Rounds half away from zero because it works on the magnitude and restores the sign afterwards:
// MulDivRound(-13, 144, 96) gives (1872+48)/96 = 20, then -20. A zero divisor gives 0.
int MulDivRound(int value, int multiplier, int divisor) {
  if (!divisor) return 0;
  long long magnitude = std::llabs(static_cast<long long>(value));
  long long result = (magnitude * multiplier + (divisor >> 1)) / divisor;
  return static_cast<int>(value < 0 ? -result : result);
}

void InitScreenDpi() { GetScreenDpiX(); }

int GetScreenDpiX() { return g_dpi.Get(ReadDpi).x; }

int GetScreenDpiY() { return g_dpi.Get(ReadDpi).y; }

int ScaleY(int value) { return MulDivRound(value, GetScreenDpiY(), 96); }

BOOL IsHiResScreen() {
  static CPerDeviceValue<BOOL> cached;
  // The comma expression stores the test and returns true, so the answer is always kept; widths
  // above 400 count as hi-res.
  return cached.Get([](BOOL* v) { return *v = ScreenWidth() > 400, true; });
}

BOOL Is320x320Screen() {
  static CPerDeviceValue<BOOL> cached;
  return cached.Get([](BOOL* v) { return *v = ScreenWidth() == 320 && ScreenHeight() == 320, true; });
}

BOOL IsSquareScreen() {
  static CPerDeviceValue<BOOL> cached;
  return cached.Get([](BOOL* v) { return *v = ScreenWidth() == ScreenHeight(), true; });
}

BOOL IsSmartphone() {
  static CPerDeviceValue<BOOL> cached;
  return cached.Get([](BOOL* v) {
    WCHAR platform[128] = {};
    *v = SystemParametersInfoW(SPI_GETPLATFORMTYPE, 128, platform, 0) && _wcsicmp(platform, u"Smartphone") == 0;
    return true;  // a failing call is kept as "not a Smartphone"
  });
}

BOOL IsOsBuildAbove22999() {
  static CPerDeviceValue<BOOL> cached;
  return cached.Get([](BOOL* v) {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info)) return false;  // not kept: asked again next time
    *v = info.dwBuildNumber > 22999;
    return true;
  });
}

int OSVersionClassOf(DWORD major, DWORD minor, DWORD build) {
  // Packs major into the top byte, minor capped at 255 into the next byte and build capped at
  // 65535 into the low half: 5.1 build 100 gives 0x05010064, below 0x05020000, so class 4.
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
  static CPerDeviceValue<int> cached;
  return cached.Get([](int* v) {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    *v = GetVersionExW(&info) ? OSVersionClassOf(info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber) : 0;
    return true;
  });
}

DWORD GetPhoneStatus() {
  // Below class 4, and also when the key or a REG_DWORD "Status" value is missing, the status is
  // 0.
  if (GetOSVersionClass() < 4) return 0;
  DWORD status = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\System\\State\\Phone", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegQueryValueExW(key, u"Status", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD)
      status = value;
    RegCloseKey(key);
  }
  return status;
}

BOOL IsMetricLocale() {
  WCHAR measure[4] = {};
  // LOCALE_IMEASURE is "0" for metric; a failed call counts as not metric.
  return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4) && wcscmp(measure, u"0") == 0;
}
