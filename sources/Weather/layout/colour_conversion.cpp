/*
 * Reads the system's base hue and converts colours between RGB and two hue scales, a 0-239 hue and
 * a 0-254 hue with saturation and lightness, in integer arithmetic only.
 */
#include "colour_conversion.h"

#include <win/registry.h>

#include <algorithm>

int GetSystemBaseHue() {
  // Read straight from the registry: painting asks for the hue at every frame, and the checked
  // reads of the settings' registry class look each pointer up in the process's memory map.
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Color", 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
  DWORD value = 0, size = sizeof value;
  const LONG read = RegQueryValueExW(key, u"BaseHue", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS) return -1;
  // A value with zero in its second byte counts as unset. Only the low byte is the hue, and above
  // 239 it is lowered by 40, so 250 gives 210.
  if ((value & 0xFF00) == 0) return -1;
  const int b = static_cast<int>(value & 0xFF);
  return b > 239 ? b - 40 : b;
}

int RgbToHue240(COLORREF colour) {
  const long long r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  const long long max = std::max({r, g, b}), min = std::min({r, g, b});
  const long long delta = max - min;
  // Greys have no hue; otherwise each sector is 80 wide. Pure red gives 0, green 80 and blue 160,
  // while magenta (255, 0, 255) gives 40 × -255 / 255 = -40, wrapped to 200.
  if (delta == 0) return -1;
  long long hue;
  if (r == max) {
    hue = 40 * (g - b) / delta;
  } else if (g == max) {
    hue = 80 + 40 * (b - r) / delta;
  } else {
    hue = 160 + 40 * (r - g) / delta;
  }
  if (hue < 0) hue += 240;
  return static_cast<int>(hue);
}

void RgbToHls(int r, int g, int b, int& hue, int& saturation, int& lightness) {
  const int max = std::max({r, g, b}), min = std::min({r, g, b});
  const int sum = max + min;
  // Lightness rounds half up; greys get saturation 0 and hue 170.
  lightness = (sum + 1) / 2;
  if (max == min) {
    saturation = 0;
    hue = 170;
    return;
  }
  const int delta = max - min;
  const int s = sum < 256 ? sum : 510 - sum;
  saturation = (delta * 255 + s / 2) / s;
  // Each sector is 85 wide, with the offset halved and rounded: a difference equal to delta gives
  // (85 + 1) / 2 = 43.
  auto part = [delta](int difference) { return (difference * 85 + delta) / delta / 2; };
  int h;
  if (r == max) {
    h = part(g - b);
  } else if (g == max) {
    h = part(b - r) + 85;
  } else {
    h = part(r - g) + 170;
  }
  if (h > 254) h -= 255;
  if (h < 0) h += 255;
  hue = h;
}

namespace {

int HueChannel(int m1, int m2, int h) {
  while (h < 0) h += 255;
  while (h > 254) h -= 255;
  int v;
  // Multiplying by 96 and shifting by 12 divides by about 42.7. So h ramps from m1 up to m2 over
  // 0-42, holds m2 to 127, ramps back down over 128-169 and holds m1 after that.
  if (h < 43) {
    v = m1 + ((((m2 - m1) * h + 21) * 96) >> 12);
  } else if (h < 128) {
    v = m2;
  } else if (h < 170) {
    v = m1 + (((m2 - m1) * (170 - h) * 96 + 2064) >> 12);
  } else {
    v = m1;
  }
  return std::clamp(v, 0, 255);
}

}  // namespace

void HlsToRgb(int hue, int saturation, int lightness, int& r, int& g, int& b) {
  if (saturation == 0 || hue == -1) {
    r = g = b = lightness;
    return;
  }
  const int m2 = lightness + (lightness < 128 ? (saturation * lightness) >> 8
                                              : saturation - ((saturation * lightness) >> 8));
  const int m1 = 2 * lightness - m2;
  r = HueChannel(m1, m2, hue + 85);
  g = HueChannel(m1, m2, hue);
  b = HueChannel(m1, m2, hue - 85);
}
