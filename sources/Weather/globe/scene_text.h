// Small drawing steps the globe's scene and bubble share: a copy of a frame and white text
// measured or drawn in a skin font.
#pragma once

#include "bitmap_buffer.h"
#include "skin.h"

#include <win/cstring.h>

namespace qor::globe {

CBitmapBufferPtr CopyOf(const CBitmapBuffer& source);
// White text with a transparent background, cut to the rectangle with "..." where too long.
void DrawWhiteText(CBitmapBuffer& target, const CSharedFont& font, const CString& text, RECT rect, UINT flags);
// The size of one line of text; 0 x 0 when it can't be measured.
SIZE MeasureText(CBitmapBuffer& target, const CSharedFont& font, const CString& text);

}  // namespace qor::globe
