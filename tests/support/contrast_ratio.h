// Relative luminance of a colour as the eye weighs it, and the contrast ratio of two colours
// (1 to 21), as the web's accessibility guidelines define them: text wants 4.5 against its ground.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace qor::test {

inline double Luminance(COLORREF c) {
  const auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}

inline double Contrast(COLORREF a, COLORREF b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace qor::test
