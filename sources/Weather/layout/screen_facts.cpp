/*
 * Keeps the screen facts behind one mutex. An override set by SetScreenFacts is returned as it is.
 * Otherwise the device's facts are read once, read again whenever the device root generation
 * changes, and have the large-fonts flag laid over them on each call.
 */
#include "screen_facts.h"

#include <win/device.h>
#include <win/gdi.h>
#include <win/system_info.h>
#include <win/text.h>

#include <cstdlib>
#include <mutex>
#include <optional>

namespace qor::layout {
namespace {

std::mutex g_lock;
std::optional<ScreenFacts> g_override;
ScreenFacts g_device;
unsigned g_deviceGeneration = 0;
bool g_deviceRead = false;
bool g_largeFonts = false;

ScreenFacts ReadDevice() {
  ScreenFacts facts;
  facts.width = GetSystemMetrics(SM_CXSCREEN);
  facts.height = GetSystemMetrics(SM_CYSCREEN);
  // Without a screen DC, the dots per inch keep their default of 96.
  if (HDC screen = GetDC(nullptr)) {
    facts.dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    facts.dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
  WCHAR platform[64] = {};
  // pocketPC is true only when the platform query succeeds and names PocketPC, ignoring case.
  facts.pocketPC = SystemParametersInfo(SPI_GETPLATFORMTYPE, sizeof(platform), platform, 0) &&
                   _wcsicmp(platform, u"PocketPC") == 0;
  return facts;
}

}  // namespace

ScreenFacts GetScreenFacts() {
  std::lock_guard<std::mutex> guard(g_lock);
  // An override skips the large-fonts flag; its own largeFonts field stands.
  if (g_override) return *g_override;
  const unsigned generation = qor::device::RootGeneration();
  if (!g_deviceRead || generation != g_deviceGeneration) {
    g_device = ReadDevice();
    g_deviceGeneration = generation;
    g_deviceRead = true;
  }
  ScreenFacts facts = g_device;
  facts.largeFonts = g_largeFonts;
  return facts;
}

void SetScreenFacts(const ScreenFacts& facts) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_override = facts;
}

void ResetScreenFacts() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_override.reset();
}

void SetLargeFonts(bool large) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_largeFonts = large;
}

// (3 x dpi + 48) / 96 rounds 3 x dpi / 96 to the nearest whole number; for example, 120 dpi gives
// 408 / 96 = 4.
bool IsMiddleScreen() { return (3 * GetScreenFacts().dpiY + 48) / 96 == 4; }
bool IsDoubleScreen() { return (3 * GetScreenFacts().dpiY + 48) / 96 == 6; }

int MulDivNearest(int value, int multiplier, int divisor) {
  // A zero divisor gives -1.
  if (divisor == 0) return -1;
  const long long product = static_cast<long long>(value) * multiplier;
  // Rounds the magnitudes and then applies the sign. For example, -7 x 1 / 2: the magnitude is (7
  // + 1) / 2 = 4, so the result is -4.
  const long long magnitude = (std::llabs(product) + std::llabs(divisor) / 2) / std::llabs(divisor);
  const bool negative = (product < 0) != (divisor < 0);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace qor::layout
