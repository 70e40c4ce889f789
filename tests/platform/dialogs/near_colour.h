// Surfaces keep 16-bit colours: a drawn colour reads back within a step of 8 of each channel.
#pragma once

#include <windows.h>

inline bool NearColour(COLORREF a, COLORREF b) {
  auto close = [](int x, int y) { return x - y < 8 && y - x < 8; };
  return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) && close(GetBValue(a), GetBValue(b));
}
