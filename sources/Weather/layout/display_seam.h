// The drawing and formatting helpers that plugins share with the globe's screens (gradient
// colours and fills, icons of vertical strips, fitted text, the time text), reached through one
// place so that the plugins do not depend on where they are implemented.
#pragma once

#include "skin_image.h"

#include <win/cstring.h>
#include <win/types.h>

namespace XmlLayouts::display {

// Two colours of the system hue at two points of a lightness range; false (both grey) without
// a system hue.
bool GetGradientColors(COLORREF& first, COLORREF& second, int saturation, int brightness, int fromPercent,
                       int toPercent);
// Vertical (mode 1) or horizontal gradient between two colours over a rectangle of the DC.
void FillGradientRect(HDC dc, int x, int y, int width, int height, COLORREF first, COLORREF second, int mode);
// Cell n of a vertical strip of square cells (side = strip width), centred in the rectangle.
bool DrawCenteredStripIcon(CBitmapBuffer& target, const CSkinImage& strip, const RECT& rect, int cell);
// Draws the text, cut back at a blank with "..." when it is too tall for the rectangle.
bool DrawTextFitted(HDC dc, LPCWSTR text, int length, const RECT* rect, UINT flags);
// Hours and minutes (and seconds) of a time in the user's format.
CString FormatTime(const SYSTEMTIME& time, bool withSeconds);

}  // namespace XmlLayouts::display
