/*
 * Builds and draws a soft ring of light around a circle. Build computes, for one quadrant, an
 * alpha per pixel offset from the centre and keeps only each row's stretch of values as a Span
 * into one shared alpha array. AlphaAt reads that table, and Draw mirrors it into all four
 * quadrants while blending 16-bit pixels toward white. Until Build has run with valid parameters,
 * the table is empty and both give nothing.
 */
#include "atmosphere.h"

#include "globe_math.h"
#include "pixel565.h"

#include <algorithm>

namespace qor::globe {

void CAtmosphere::Build(int innerRadius, int outerWidth, int fadeWidth, int peakAlpha) {
  // The parameters are stored before they are checked, so repeating an invalid set returns here at
  // once with the table still empty.
  if (innerRadius == m_inner && outerWidth == m_outerWidth && fadeWidth == m_fade &&
      peakAlpha == m_peak)
    return;
  m_inner = innerRadius;
  m_outerWidth = outerWidth;
  m_fade = fadeWidth;
  m_peak = peakAlpha;
  m_rows.clear();
  m_alphas.clear();
  if (innerRadius <= 0 || outerWidth <= 0 || fadeWidth <= 0 || peakAlpha <= 0) return;
  const int64_t r = innerRadius, outer = innerRadius + outerWidth;
  const int64_t start = std::max(0, innerRadius - fadeWidth);
  // Integer slopes: a peak of 200 over a fade of 10 gives gi = 20 per pixel; when fadeWidth
  // exceeds peakAlpha, gi is 0 and the inner rise stays at zero.
  const int64_t gi = peakAlpha / fadeWidth, go = peakAlpha / outerWidth;
  auto root = [](int64_t v) {
    // IntSqrt takes 32 bits, so its argument is clamped into that range first.
    return static_cast<int64_t>(IntSqrt(static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 0xFFFFFFFF))));
  };
  m_rows.resize(static_cast<size_t>(outer));
  std::vector<uint8_t> row;
  for (int64_t i = 0; i < outer; ++i) {
    row.clear();
    int first = -1;
    int lastPositive = -1;
    for (int64_t j = 0; j < outer; ++j) {
      const int64_t q = i * i + j * j;
      // Outside [start, outer) the pixel is not in the ring; once a row's span has begun, leaving
      // the ring ends the row, because q only grows with j.
      if (q < start * start || q >= outer * outer) {
        if (first >= 0) break;
        continue;
      }
      const int64_t alpha =
          q < r * r ? root(gi * gi * q) - start * gi : r * go + peakAlpha - root(go * go * q);
      // Leading zeros are skipped and trailing ones are cut off through lastPositive; zeros
      // between positive values stay in the span.
      if (alpha <= 0 && first < 0) continue;
      if (first < 0) first = static_cast<int>(j);
      row.push_back(static_cast<uint8_t>(std::clamp<int64_t>(alpha, 0, 255)));
      if (alpha > 0) lastPositive = static_cast<int>(j);
    }
    // A row with no positive alpha keeps its zero-count span.
    if (first < 0) continue;
    Span& span = m_rows[static_cast<size_t>(i)];
    span.first = first;
    span.count = lastPositive - first + 1;
    span.offset = m_alphas.size();
    m_alphas.insert(m_alphas.end(), row.begin(), row.begin() + span.count);
  }
}

int CAtmosphere::AlphaAt(int column, int row) const {
  // Negative offsets, rows past the outer radius and columns outside the row's span all read 0.
  if (row < 0 || column < 0 || row >= static_cast<int>(m_rows.size())) return 0;
  const Span& span = m_rows[static_cast<size_t>(row)];
  if (column < span.first || column >= span.first + span.count) return 0;
  return m_alphas[span.offset + static_cast<size_t>(column - span.first)];
}

void CAtmosphere::Draw(CBitmapBuffer& target, int centreX, int centreY, const RECT* clip) const {
  // Only 16-bit targets are drawn on.
  if (target.IsEmpty() || target.GetBpp() != 16 || m_rows.empty()) return;
  RECT area = {0, 0, target.GetWidth(), target.GetHeight()};
  if (clip != nullptr) {
    area.left = std::max<LONG>(area.left, clip->left);
    area.top = std::max<LONG>(area.top, clip->top);
    area.right = std::min<LONG>(area.right, clip->right);
    area.bottom = std::min<LONG>(area.bottom, clip->bottom);
  }
  auto blend = [](WORD p, int a) {
    const int keep = 255 - a;
    // With a = 255 the channel becomes (255*256)>>8 = 255, full white; the min below caps the sum
    // at the top of the range.
    const int r = (a * 256 + layout::ExpandRed(p) * keep) >> 8;
    const int g = (a * 256 + layout::ExpandGreen(p) * keep) >> 8;
    const int b = (a * 256 + layout::ExpandBlue(p) * keep) >> 8;
    return layout::PackPixel(std::min(r, 255), std::min(g, 255), std::min(b, 255));
  };
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const Span& span = m_rows[i];
    if (span.count == 0) continue;
    const int di = static_cast<int>(i);
    // the centre row and column belong to one quadrant only
    const int ys[2] = {centreY + di, centreY - di};
    for (int k = 0; k < (di == 0 ? 1 : 2); ++k) {
      const int y = ys[k];
      if (y < area.top || y >= area.bottom) continue;
      WORD* out = target.Row16(y);
      for (int c = 0; c < span.count; ++c) {
        const int j = span.first + c;
        const int a = m_alphas[span.offset + static_cast<size_t>(c)];
        if (a == 0) continue;
        const int xr = centreX + j, xl = centreX - j;
        if (xr >= area.left && xr < area.right) out[xr] = blend(out[xr], a);
        if (j != 0 && xl >= area.left && xl < area.right) out[xl] = blend(out[xl], a);
      }
    }
  }
}

}  // namespace qor::globe
