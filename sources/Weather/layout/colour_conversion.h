// Hue and colour-space conversions, and the pixel operations that re-hue, tint, fade and shade
// regions of 16-bit buffers. Two hue scales are in use: 0-239 (the system's base hue,
// RgbToHue240, ShiftHue) and 0-254 in three sectors of 85 (RgbToHls, HlsToRgb).
#pragma once

#include "bitmap_buffer.h"

#include <win/types.h>

// The system's base hue on the 0-239 scale, -1 when none is set. Read on every call.
int GetSystemBaseHue();
int RgbToHue240(COLORREF colour);
void RgbToHls(int r, int g, int b, int& hue, int& saturation, int& lightness);
void HlsToRgb(int hue, int saturation, int lightness, int& r, int& g, int& b);

bool TintRect(CBitmapBuffer& buffer, int x, int y, int w, int h, int hue);
bool ReplaceHue(CBitmapBuffer& buffer, int x, int y, int w, int h, int hue, int onlyHue);
bool FillGradient(CBitmapBuffer& buffer, int x, int y, int w, int h, COLORREF colour,
                  int alphaFrom, int alphaTo, int vertical);
int ShadeRect(CBitmapBuffer& buffer, int left, int top, int right, int bottom, int mode);
