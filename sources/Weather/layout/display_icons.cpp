/*
 * Draws one square cell of a vertical icon strip centred in a rectangle; the bound check
 * multiplies in 64 bits, so large cells cannot overflow.
 */
#include "display_helpers.h"

bool DrawCenteredStripIcon(CBitmapBuffer& target, const CSkinImage& strip, const RECT& rect, int cell) {
  const int side = strip.GetWidth();
  if (cell < 0 || side <= 0 || static_cast<long long>(cell) * side >= strip.GetHeight()) return false;
  return strip.DrawPart(target, (rect.left + rect.right - side) / 2, (rect.top + rect.bottom - side) / 2, side, side,
                        0, cell * side);
}
