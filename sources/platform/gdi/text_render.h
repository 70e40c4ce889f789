// Measuring and drawing one line of text with a realised face.
#pragma once

#include "font_engine.h"
#include "gdi_objects.h"

#include <vector>

namespace qor::gdi {

// Width of each UTF-16 unit (the second unit of a surrogate pair has none).
std::vector<int> UnitWidths(FontFace& face, const WCHAR* text, int count);
int LineWidth(FontFace& face, const WCHAR* text, int count);

// Draws glyphs with their cell's top-left corner at (x, y) in DC coordinates, blending the
// text colour by coverage, clipped to `clip` (surface coordinates). `underlined` lists unit
// indexes to underline (mnemonic prefixes); the font's own underline covers the whole run.
void DrawLine(const Target& target, const RECT& clip, int x, int y, FontFace& face, const WCHAR* text, int count,
              COLORREF color, const std::vector<int>& underlined);

}  // namespace qor::gdi
