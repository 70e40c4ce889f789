// Small drawing helpers shared by the plugins, the weather pages and the globe: gradient colours
// from the system's base hue, a two-colour gradient fill, a cell of an icon strip, a rounded
// outline, text fitted into a rectangle with an ellipsis, a rectangle moved, and the time in the
// user's locale.
#pragma once

#include "skin_image.h"

#include <win/cstring.h>
#include <windows.h>

// The two colours of a gradient in the system's base hue: the lightness runs over a range taken
// from the brightness, and the colours sit at the two percentages of it. Without a base hue
// both colours are one grey and the answer is false.
bool GetGradientColors(COLORREF& first, COLORREF& second, int saturation, int brightness, int fromPercent,
                       int toPercent);

// The rectangle filled from the first colour to the second: top to bottom for mode 1, left to
// right otherwise.
void FillGradientRect(HDC dc, int x, int y, int width, int height, COLORREF first, COLORREF second, int mode);

// Cell n of a vertical strip of square icons (the side is the strip's width, cell n starts n
// sides from the top), centred in the rectangle. Nothing for a negative n or a cell past the
// strip's end; false then.
bool DrawCenteredStripIcon(CBitmapBuffer& target, const CSkinImage& strip, const RECT& rect, int cell);

// The outline of the rectangle with rounded corners, `lineWidth` pixels wide, the corners turned
// with `radius` pixels (at most half the shorter side) and smoothed, blended in the colour at the
// opacity (0-255). False for an empty rectangle or line or an empty target.
bool DrawRoundedFrame(CBitmapBuffer& target, const RECT& rect, int lineWidth, int radius, COLORREF colour, int alpha);

// Draws the text (length -1: up to the terminator) in the rectangle with the DrawText flags.
// Text taller than the rectangle is cut back at a blank and ends with "..."; when not even the
// first word fits, nothing is drawn. False for a missing text or rectangle or a failed
// measurement; true otherwise, also for an empty text.
bool DrawTextFitted(HDC dc, LPCWSTR text, int length, const RECT* rect, UINT flags);

// A copy of the rectangle moved by (dx, dy).
inline RECT OffsetRectCopy(const RECT& rect, int dx, int dy) {
  return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

// The time in the user's locale, with seconds only when asked; empty when it can't be formatted.
void FormatTime(CString& text, const SYSTEMTIME& time, bool withSeconds);
