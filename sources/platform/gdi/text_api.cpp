// Text measurement and plain text output.
#include "plain_fill.h"
#include "text_render.h"

#include <win/kernel.h>
#include <win/text.h>

using namespace qor::gdi;

namespace {

// Null when the handle names no DC; `dcOut` is set only when the DC is found.
std::shared_ptr<FontFace> FaceOf(HDC hdc, std::shared_ptr<DcObject>* dcOut = nullptr) {
  auto dc = LookupDc(hdc);
  if (!dc) return nullptr;
  if (dcOut) *dcOut = dc;
  return RealizeFont(dc->state.font);
}

}  // namespace

// Widths are per UTF-16 unit, with the trailing unit of a surrogate pair counting 0. `fit` counts
// the leading units whose running total stays within `maxExtent`, stopping at the first that
// passes it. Example: widths 5, 7, 6 with `maxExtent` 12 give totals 5, 12, 18, so `fit` is 2,
// `dx` is {5, 12, 18} and `cx` is 18.
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
  auto face = FaceOf(hdc);
  if (!face || !size || count < 0 || (count && !text)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<int> widths = UnitWidths(*face, text, count);
  int total = 0, fitted = 0;
  bool fitting = true;
  for (int i = 0; i < count; ++i) {
    total += widths[static_cast<size_t>(i)];
    if (fitting && total <= maxExtent) fitted = i + 1;
    else fitting = false;
    if (dx) dx[i] = total;
  }
  if (fit) *fit = fitted;
  size->cx = total;
  size->cy = face->Metrics().Height();
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
  // A zero limit with no `fit` or `dx` only measures the whole string.
  return GetTextExtentExPointW(hdc, text, count, 0, nullptr, nullptr, size);
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm) {
  auto face = FaceOf(hdc);
  if (!face || !tm) return FALSE;
  const FontMetrics& m = face->Metrics();
  *tm = TEXTMETRICW{};
  tm->tmHeight = m.Height();
  tm->tmAscent = m.ascent;
  tm->tmDescent = m.descent;
  // Internal leading is the cell height above the em.
  tm->tmInternalLeading = m.Height() - m.em;
  tm->tmExternalLeading = 0;
  tm->tmAveCharWidth = m.aveCharWidth;
  tm->tmMaxCharWidth = m.maxCharWidth;
  tm->tmWeight = m.weight;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = m.italic ? 1 : 0;
  tm->tmUnderlined = m.underline ? 1 : 0;
  tm->tmStruckOut = m.strikeOut ? 1 : 0;
  // As on Windows, the "fixed pitch" bit is set for variable-pitch fonts.
  tm->tmPitchAndFamily = static_cast<BYTE>((m.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                           (m.fixedPitch ? FF_MODERN : FF_SWISS));
  tm->tmCharSet = ANSI_CHARSET;
  return TRUE;
}

// `dx` is not used, so glyphs are always placed by their own advances.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* /*dx*/) {
  std::shared_ptr<DcObject> dc;
  auto face = FaceOf(hdc, &dc);
  Target t;
  if (!face || !ResolveTarget(*dc, &t)) return FALSE;
  RECT clip = t.clip;
  if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
    RECT r;
    // A rectangle lying wholly outside the target becomes empty; with ETO_CLIPPED nothing is drawn
    // then.
    if (!ClipToTarget(t, *rect, &r)) r = RECT{0, 0, 0, 0};
    if ((options & ETO_OPAQUE) && !IsRectEmpty(&r)) {
      const DWORD raw = EncodeColor(t.bitmap->surface, dc->state.bkColor);
      FillRaw(t.bitmap->surface, r, raw);
      // Noting the fill lets DrawLine's line copy treat this area as plain without reading it
      // back.
      plain_fill::Filled(t, r, raw);
    }
    if (options & ETO_CLIPPED) clip = r;
  }
  // The rectangle is filled even when there is no text.
  if (!text || !count) return TRUE;
  int n = static_cast<int>(count);
  // In OPAQUE background mode the text's cell (the sum of advances by the font height) is filled
  // first, within the clip.
  if (dc->state.bkMode == OPAQUE && !(options & ETO_OPAQUE)) {
    RECT cell{x, y, x + LineWidth(*face, text, n), y + face->Metrics().Height()}, c;
    if (ClipToTarget(t, cell, &c) && IntersectRect(&c, &c, &clip)) {
      const DWORD raw = EncodeColor(t.bitmap->surface, dc->state.bkColor);
      FillRaw(t.bitmap->surface, c, raw);
      plain_fill::Filled(t, c, raw);
    }
  }
  // No per-unit underlines here; only the font's own underline and strike-out are drawn.
  DrawLine(t, clip, x, y, *face, text, n, dc->state.textColor, {});
  return TRUE;
}
