/*
 * Turns the system base hue into a pair of gradient colours and fills a rectangle between two
 * colours with GradientFill. GetGradientColors maps the brightness to a value range and places
 * both colours in it through HueToColour, which works on the 0-240 hue, saturation and value
 * scale.
 */
#include "colour_conversion.h"
#include "display_helpers.h"

#include <algorithm>

namespace {

// Hue (0-239), saturation and value on the 0-240 scale to a COLORREF.
COLORREF HueToColour(int hue, int saturation, int value) {
  if (hue < 0) saturation = 0;
  // The hue times six splits into six sextants of 240 steps; p is the position inside one, and r
  // falls in even sextants and rises in odd ones. Example: hue 40 gives sextant 1, p 0, r 0, so
  // middle equals largest and the colour is yellow.
  const int f = (std::max(hue, 0) % 240) * 6;
  const int sextant = f / 240;
  const int p = f - 240 * sextant;
  const int r = (sextant % 2 == 0) ? 240 - p : p;
  const int largest = value * 255 / 240;
  const int smallest = (240 - saturation) * value / 240 * 255 / 240;
  const int middle = (240 - r * saturation / 240) * value / 240 * 255 / 240;
  int red, green, blue;
  switch (sextant) {
    case 0: red = largest, green = middle, blue = smallest; break;    // red to yellow
    case 1: red = middle, green = largest, blue = smallest; break;    // yellow to green
    case 2: red = smallest, green = largest, blue = middle; break;    // green to cyan
    case 3: red = smallest, green = middle, blue = largest; break;    // cyan to blue
    case 4: red = middle, green = smallest, blue = largest; break;    // blue to magenta
    default: red = largest, green = smallest, blue = middle; break;   // magenta to red
  }
  return RGB(red, green, blue);
}

}  // namespace

bool GetGradientColors(COLORREF& first, COLORREF& second, int saturation, int brightness, int fromPercent,
                       int toPercent) {
  const int hue = GetSystemBaseHue();
  if (hue < 0) {
    const int grey = std::min(255, brightness * 3825 / 10000);
    first = second = RGB(grey, grey, grey);
    return false;
  }
  // Example: brightness 100 gives low 69 and a top of 177, so span 108; 0 percent lands at 69 and
  // 100 percent at 177.
  const int low = std::min(240, brightness * 6960 / 10000);
  const int span = std::min(240, brightness * 17760 / 10000) - low;
  first = HueToColour(hue, saturation, low + span * fromPercent / 100);
  second = HueToColour(hue, saturation, low + span * toPercent / 100);
  return true;
}

void FillGradientRect(HDC dc, int x, int y, int width, int height, COLORREF first, COLORREF second, int mode) {
  // each channel widened to 16 bits with the colour in the high byte
  TRIVERTEX corners[2] = {
      {x, y, static_cast<COLOR16>(GetRValue(first) << 8), static_cast<COLOR16>(GetGValue(first) << 8),
       static_cast<COLOR16>(GetBValue(first) << 8), 0},
      {x + width, y + height, static_cast<COLOR16>(GetRValue(second) << 8), static_cast<COLOR16>(GetGValue(second) << 8),
       static_cast<COLOR16>(GetBValue(second) << 8), 0},
  };
  // Vertex 0 is the top-left corner and vertex 1 the bottom-right one.
  GRADIENT_RECT rect{0, 1};
  GradientFill(dc, corners, 2, &rect, 1, mode == 1 ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}
