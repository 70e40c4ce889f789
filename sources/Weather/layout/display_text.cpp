/*
 * Draws text into a rectangle and, when it is taller than the rectangle, searches for the longest
 * prefix that still fits with "..." appended, placing the result with a hand-made vertical
 * alignment. The text is copied into a u16string, so a length of -1 reads up to the terminator.
 */
#include "display_helpers.h"

#include <string>

namespace {

bool IsBlank(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

// The height DrawText measures for the text in the rectangle's width; 0 when it fails.
int Measure(HDC dc, const std::u16string& text, const RECT& rect, UINT flags) {
  RECT r = rect;
  return DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags | DT_CALCRECT);
}

void DrawAligned(HDC dc, const std::u16string& text, const RECT& rect, UINT flags, UINT vertical, int height) {
  RECT r = rect;
  // Bottom alignment pins the text's height to the rectangle's bottom; centring splits the spare
  // height evenly, e.g. 40 available and 16 tall starts 12 down.
  if (vertical & DT_BOTTOM) {
    r.top = r.bottom - height;
  } else if (vertical & DT_VCENTER) {
    r.top += (rect.bottom - rect.top - height) / 2;
    r.bottom = r.top + height;
  }
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
}

}  // namespace

bool DrawTextFitted(HDC dc, LPCWSTR text, int length, const RECT* rect, UINT flags) {
  if (!text || !rect) return false;
  const std::u16string whole = length < 0 ? std::u16string(text) : std::u16string(text, static_cast<size_t>(length));
  if (whole.empty()) return true;
  const UINT vertical = flags & (DT_VCENTER | DT_BOTTOM);
  flags &= ~(DT_VCENTER | DT_BOTTOM);
  const int available = rect->bottom - rect->top;
  const int height = Measure(dc, whole, *rect, flags);
  // A zero measured height counts as failure.
  if (height <= 0) return false;
  if (height <= available) {
    DrawAligned(dc, whole, *rect, flags, vertical, height);
    return true;
  }
  // the longest prefix (cut at a blank) that fits with "..." after it
  int lo = 0, hi = static_cast<int>(whole.size());
  // The guard caps the search at 64 rounds; running out draws nothing and still returns true.
  for (int guard = 0; guard < 64; ++guard) {
    const int mid = (lo + hi) / 2;
    int cut = mid;
    while (cut > 0 && IsBlank(whole[static_cast<size_t>(cut - 1)])) --cut;
    if (cut < 1) return true;
    const std::u16string candidate = whole.substr(0, static_cast<size_t>(cut)) + u"...";
    const int h = Measure(dc, candidate, *rect, flags);
    if (h <= 0) return false;
    if (h > available) {
      hi = mid;
    } else if (lo + 1 >= hi) {
      DrawAligned(dc, candidate, *rect, flags, vertical, h);
      return true;
    } else {
      lo = mid;
    }
  }
  return true;
}
