// Probes of a screen picture for where text was painted: the first and last rows and columns in
// a rectangle holding "ink", a pixel far from the colour of the rectangle's top-left corner (the
// field's or page's background, or a highlight band).
#pragma once

#include "screen_session.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace qor::test {

// A window's rectangle in screen pixels, where a picture of the screen shows it.
inline RECT OnScreen(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

// A length given at 96 dots per inch, at `dpi`, rounded as the dialogs scale theirs.
inline int AtDpi(int px96, int dpi) { return (px96 * dpi + 48) / 96; }

inline bool IsInk(COLORREF pixel, COLORREF background) {
  const int d = std::abs(GetRValue(pixel) - GetRValue(background)) + std::abs(GetGValue(pixel) - GetGValue(background)) +
                std::abs(GetBValue(pixel) - GetBValue(background));
  return d > 150;
}

// The first row of `r` (screen pixels) with ink; -1 when there is none.
inline int FirstInkRow(const Picture& picture, const RECT& r) {
  const COLORREF background = picture.At(r.left, r.top);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (IsInk(picture.At(x, y), background)) return y;
  return -1;
}

// The last row of `r` with ink; -1 when there is none.
inline int LastInkRow(const Picture& picture, const RECT& r) {
  const COLORREF background = picture.At(r.left, r.top);
  for (int y = r.bottom - 1; y >= r.top; --y)
    for (int x = r.left; x < r.right; ++x)
      if (IsInk(picture.At(x, y), background)) return y;
  return -1;
}

// The last column of `r` with ink; -1 when there is none.
inline int LastInkColumn(const Picture& picture, const RECT& r) {
  const COLORREF background = picture.At(r.left, r.top);
  for (int x = r.right - 1; x >= r.left; --x)
    for (int y = r.top; y < r.bottom; ++y)
      if (IsInk(picture.At(x, y), background)) return x;
  return -1;
}

// How many pixels of `r` are ink.
inline int InkPixels(const Picture& picture, const RECT& r, COLORREF background) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += IsInk(picture.At(x, y), background);
  return n;
}

// The colour most pixels of `r` have: a page's or dialog's ground.
inline COLORREF CommonColour(const Picture& picture, const RECT& r) {
  std::map<COLORREF, int> counts;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) ++counts[picture.At(x, y)];
  if (counts.empty()) return 0;
  return std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
}

// How many pixels of `r` differ in any way from `colour`.
inline int PixelsOtherThan(const Picture& picture, const RECT& r, COLORREF colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += picture.At(x, y) != colour;
  return n;
}

}  // namespace qor::test
