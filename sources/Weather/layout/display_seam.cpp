// Own forms of the shared display helpers, used until the globe's helpers are in the engine's
// reach.
#include "display_seam.h"
#include "colour_conversion.h"
#include "window_services.h"

#include <algorithm>

namespace XmlLayouts::display {

namespace {

// Same sextant scheme as the shared helper, but the hue is wrapped into 0-239 even when negative,
// and a negative hue also drops the saturation, giving a grey at the value's lightness.
COLORREF HsvColour(int hue, int saturation, int value) {
  if (hue < 0) saturation = 0;
  // Example: hue -40 gives -40 % 240 = -40, plus 240 is 200, so sextant 5.
  const int f = (((hue % 240) + 240) % 240) * 6;
  const int sextant = f / 240;
  const int p = f - 240 * sextant;
  const int r = sextant % 2 == 0 ? 240 - p : p;
  const int largest = value * 255 / 240;
  const int smallest = (240 - saturation) * value / 240 * 255 / 240;
  const int middle = (240 - r * saturation / 240) * value / 240 * 255 / 240;
  int red = 0, green = 0, blue = 0;
  switch (sextant) {
    case 0: red = largest, green = middle, blue = smallest; break;
    case 1: red = middle, green = largest, blue = smallest; break;
    case 2: red = smallest, green = largest, blue = middle; break;
    case 3: red = smallest, green = middle, blue = largest; break;
    case 4: red = middle, green = smallest, blue = largest; break;
    default: red = largest, green = smallest, blue = middle; break;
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
  const int low = std::min(240, brightness * 6960 / 10000);
  const int span = std::min(240, brightness * 17760 / 10000) - low;
  first = HsvColour(hue, saturation, low + span * fromPercent / 100);
  second = HsvColour(hue, saturation, low + span * toPercent / 100);
  return true;
}

void FillGradientRect(HDC dc, int x, int y, int width, int height, COLORREF first, COLORREF second, int mode) {
  CBitmapBuffer target;
  // Drawing goes through a CBitmapBuffer attached to the DC; when attaching fails or the size is
  // empty nothing is drawn.
  if (!AttachPaintTarget(target, dc) || width <= 0 || height <= 0) return;
  // One line of pixels per step: rows for mode 1, columns otherwise.
  const int steps = mode == 1 ? height : width;
  for (int i = 0; i < steps; ++i) {
    // The divisor puts the last line exactly on the second colour; with a single line d is 1 and
    // only the first colour is drawn. Example: three rows from red 0 to red 200 give 0, 100, 200.
    const int d = steps > 1 ? steps - 1 : 1;
    const auto mix = [&](int shift) {
      const int a = (first >> shift) & 0xFF, b = (second >> shift) & 0xFF;
      return a + (b - a) * i / d;
    };
    // COLORREF keeps red in the low byte, so shift 0 is red, 8 green and 16 blue.
    const COLORREF colour = RGB(mix(0), mix(8), mix(16));
    if (mode == 1) {
      CBitmapBuffer::FillRect(target, x, y + i, width, 1, colour, 255);
    } else {
      CBitmapBuffer::FillRect(target, x + i, y, 1, height, colour, 255);
    }
  }
}

bool DrawCenteredStripIcon(CBitmapBuffer& target, const CSkinImage& strip, const RECT& rect, int cell) {
  const int side = strip.GetWidth();
  if (cell < 0 || side <= 0 || cell * side >= strip.GetHeight()) return false;
  const int x = (rect.left + rect.right - side) / 2, y = (rect.top + rect.bottom - side) / 2;
  return strip.DrawPart(target, x, y, side, side, 0, cell * side);
}

bool DrawTextFitted(HDC dc, LPCWSTR text, int length, const RECT* rect, UINT flags) {
  if (!text || !rect) return false;
  if (length < 0) length = static_cast<int>(wcslen(text));
  if (length == 0) return true;
  // Vertical alignment is removed from the flags and applied by hand, by fitting the drawing
  // rectangle around the measured height.
  const UINT valign = flags & (DT_VCENTER | DT_BOTTOM);
  flags &= ~(DT_VCENTER | DT_BOTTOM);
  const int available = rect->bottom - rect->top;
  const auto measure = [&](LPCWSTR candidate, int count) {
    RECT area = *rect;
    // DT_CALCRECT only measures into the copy; a zero result is reported as -1.
    if (DrawTextW(dc, candidate, count, &area, flags | DT_CALCRECT) == 0) return -1;
    return static_cast<int>(area.bottom - area.top);
  };
  const auto draw = [&](LPCWSTR candidate, int count, int height) {
    RECT area = *rect;
    if (valign & DT_BOTTOM) {
      area.top = area.bottom - height;
    } else if (valign & DT_VCENTER) {
      area.top += (available - height) / 2;
      area.bottom = area.top + height;
    }
    DrawTextW(dc, candidate, count, &area, flags);
  };
  const int whole = measure(text, length);
  if (whole < 0) return false;
  if (whole <= available) {
    draw(text, length, whole);
    return true;
  }
  // Binary search over the prefix length: a too-tall candidate lowers hi, a fitting one raises lo,
  // and a fitting one with lo and hi adjacent is drawn.
  int lo = 0, hi = length;
  for (;;) {
    const int mid = (lo + hi) / 2;
    int cut = mid;
    while (cut > 0 && (text[cut - 1] == u' ' || text[cut - 1] == u'\t' || text[cut - 1] == u'\r' || text[cut - 1] == u'\n')) --cut;
    // A prefix of nothing but blanks leaves nothing to draw; the call still reports success.
    if (cut < 1) return true;
    CString candidate(text, cut);
    candidate += u"...";
    const int height = measure(candidate, candidate.GetLength());
    if (height < 0) return false;
    if (height > available) {
      hi = mid;
    } else if (lo + 1 >= hi) {
      draw(candidate, candidate.GetLength(), height);
      return true;
    } else {
      lo = mid;
    }
    if (lo >= hi) return true;
  }
}

// The hour is not padded while minutes and seconds are: 9:05 or 9:05:07.
CString FormatTime(const SYSTEMTIME& time, bool withSeconds) {
  CString text;
  if (withSeconds) {
    text.Format(u"%d:%02d:%02d", time.wHour, time.wMinute, time.wSecond);
  } else {
    text.Format(u"%d:%02d", time.wHour, time.wMinute);
  }
  return text;
}

}  // namespace XmlLayouts::display
