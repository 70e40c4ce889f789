// Re-hueing and tinting 16-bit pixels in place.
#include "colour_conversion.h"
#include "pixel565.h"
#include "raster_clip.h"

#include <algorithm>

using namespace qor::layout;

namespace {

// Recolours one 565 pixel to a hue on a 0..240 scale, keeping its value and saturation, through
// fixed-point HSV with six sectors of 256. Greys are returned unchanged, and a negative hue drops
// the saturation to zero. Example: hue 80 maps to 512, which is sector 2, so green takes the full
// value.
WORD ShiftPixelHue(WORD pixel, int hue) {
  const int r = ExpandRed(pixel), g = ExpandGreen(pixel), b = ExpandBlue(pixel);
  if (r == b && r == (g & 0xF8)) return pixel;
  const int v = std::max({r, g, b}), min = std::min({r, g, b});
  int s = ((v - min) * 256) / v;
  if (s <= 0) return pixel;
  if (hue < 0) s = 0;
  const int h = (((hue % 240) + 240) % 240) * 1536 / 240;
  const int sector = h / 256, f = h % 256;
  const int P = (256 - s) * v * 256;
  const int Q = (65536 - f * s) * v;
  const int T = (65536 - (256 - f) * s) * v;
  const int V = v * 65536;
  int R, G, B;
  switch (sector) {
    case 0: R = V; G = T; B = P; break;
    case 1: R = Q; G = V; B = P; break;
    case 2: R = P; G = V; B = T; break;
    case 3: R = P; G = Q; B = V; break;
    case 4: R = T; G = P; B = V; break;
    default: R = V; G = P; B = Q; break;
  }
  // The channels are value times 65536 on an 8-bit scale; shifting by 19 and 18 rounds them to 5
  // and 6 bits, capped at 31 and 63.
  const int red = std::min((R + 0x40000) >> 19, 31);
  const int green = std::min((G + 0x20000) >> 18, 63);
  const int blue = std::min((B + 0x40000) >> 19, 31);
  return static_cast<WORD>((red << 11) | (green << 5) | blue);
}

// Applies f to each pixel of the clipped rectangle. The result is false only for an empty or
// non-16-bit buffer, and true when clipping leaves nothing.
template <class PixelFunction>
bool ForEachPixel(CBitmapBuffer& buffer, int x, int y, int w, int h, PixelFunction f) {
  if (buffer.IsEmpty() || buffer.GetBpp() != 16) return false;
  if (!ClipToBuffer(buffer, x, y, w, h)) return true;
  for (int row = 0; row < h; ++row) {
    WORD* p = buffer.Row16(y + row) + x;
    for (int i = 0; i < w; ++i) p[i] = f(p[i]);
  }
  return true;
}

}  // namespace

bool CBitmapBuffer::ShiftHue(CBitmapBuffer& dst, int x, int y, int w, int h, int hue) {
  if (dst.IsEmpty() || dst.m_bpp != 16) return false;
  // The caller's rectangle lies inside the buffer; cutting it costs nothing and keeps a wrong
  // one from writing outside the pixels.
  if (!ClipToBuffer(dst, x, y, w, h)) return true;
  for (int row = h - 1; row >= 0; --row) {
    WORD* p = dst.Row16(y + row) + x;
    for (int i = 0; i < w; ++i) p[i] = ShiftPixelHue(p[i], hue);
  }
  return true;
}

// Sets every pixel to the given hue with a quarter of its saturation and seven eighths of its
// lightness.
bool TintRect(CBitmapBuffer& buffer, int x, int y, int w, int h, int hue) {
  return ForEachPixel(buffer, x, y, w, h, [hue](WORD p) {
    int ph, s, l, r, g, b;
    RgbToHls(ExpandRed(p), ExpandGreen(p), ExpandBlue(p), ph, s, l);
    HlsToRgb(hue, s / 4, l * 7 / 8, r, g, b);
    return PackPixel(r, g, b);
  });
}

// An onlyHue of -1 changes every pixel; otherwise only pixels whose hue equals it exactly change,
// keeping their saturation and lightness.
bool ReplaceHue(CBitmapBuffer& buffer, int x, int y, int w, int h, int hue, int onlyHue) {
  return ForEachPixel(buffer, x, y, w, h, [hue, onlyHue](WORD p) {
    int ph, s, l, r, g, b;
    RgbToHls(ExpandRed(p), ExpandGreen(p), ExpandBlue(p), ph, s, l);
    if (onlyHue != -1 && onlyHue != ph) return p;
    HlsToRgb(hue, s, l, r, g, b);
    return PackPixel(r, g, b);
  });
}
