/*
 * Draws the flat transitions into the work buffer: a cross-fade, a sideways push that slows to a
 * stop, and a soft-edged band that sweeps across. Each DrawEffect turns the elapsed time t into an
 * alpha or a column position with integer arithmetic scaled by m_duration. It then fills the
 * effect area from the from- and to-images with CBitmapBuffer::Copy and the blend helpers.
 */
#include "transition_flat.h"

#include "blend_span.h"
#include "image_blend.h"

#include <algorithm>
#include <vector>

CTransitionEffect_Emerge::CTransitionEffect_Emerge(HWND window, CBitmapBufferPtr fromImage,
                                                   CBitmapBufferPtr toImage, DWORD duration)
    : CTransitionEffect(window, std::move(fromImage), std::move(toImage), duration) {}

void CTransitionEffect_Emerge::DrawEffect(DWORD t) {
  // Alpha runs from 0 at t = 0 to 255 at t = m_duration, widened to 64 bits so t * 255 cannot
  // overflow; t = 100 of 400 gives 63.
  const int alpha = static_cast<int>(static_cast<ULONGLONG>(t) * 255 / m_duration);
  const int w = std::min({m_width, m_from->GetWidth(), m_to->GetWidth()});
  const int h = std::min({m_height, m_from->GetHeight(), m_to->GetHeight()});
  // The end frames and any picture smaller than the effect area go through the whole-area copy and
  // BlendImages instead of the row loop.
  if (alpha <= 0 || alpha >= 255 || w < m_width || h < m_height) {
    CBitmapBuffer::Copy(m_work, 0, 0, m_width, m_height, *m_from, 0, 0);
    qor::layout::BlendImages(m_work, 0, 0, m_width, m_height, *m_to, 0, 0, alpha);
    return;
  }
  // both pictures cover the effect area: one pass reads both and writes the frame
  for (int y = 0; y < h; ++y) {
    qor::layout::BlendRowInto(m_work.Row16(y), m_from->Row16(y), m_to->Row16(y), w, static_cast<unsigned>(alpha));
  }
}

CTransitionEffect_Scroll::CTransitionEffect_Scroll(HWND window, CBitmapBufferPtr fromImage,
                                                   CBitmapBufferPtr toImage, DWORD duration, int direction)
    : CTransitionEffect(window, std::move(fromImage), std::move(toImage), duration), m_direction(direction) {}

void CTransitionEffect_Scroll::DrawEffect(DWORD t) {
  // s runs 0..64 over the duration, and width * s * (128 - s) / 4096 rises from 0 to the full
  // width in shrinking steps, which is the slow-down; at s = 32 the shift is three quarters of the
  // width.
  const long long s = static_cast<long long>(t) * 64 / m_duration;
  const int shift = static_cast<int>(m_width * s * (128 - s) / 4096);
  const int rest = m_width - shift;
  // Direction 1 puts the from-image, read from column shift on, at the left and the to-image's
  // left edge after it; otherwise the to-image's last shift columns fill the left and the
  // from-image follows.
  if (m_direction == 1) {
    CBitmapBuffer::Copy(m_work, 0, 0, rest, m_height, *m_from, shift, 0);
    CBitmapBuffer::Copy(m_work, rest, 0, shift, m_height, *m_to, 0, 0);
  } else {
    CBitmapBuffer::Copy(m_work, 0, 0, shift, m_height, *m_to, rest, 0);
    CBitmapBuffer::Copy(m_work, shift, 0, rest, m_height, *m_from, 0, 0);
  }
}

CTransitionEffect_Sweep::CTransitionEffect_Sweep(HWND window, CBitmapBufferPtr fromImage,
                                                 CBitmapBufferPtr toImage, DWORD duration, int direction)
    : CTransitionEffect(window, std::move(fromImage), std::move(toImage), duration), m_direction(direction) {}

void CTransitionEffect_Sweep::DrawEffect(DWORD t) {
  const int c = Scaled(64);
  const long long span = static_cast<long long>(c) + m_width;
  const DWORD progress = m_direction == 1 ? m_duration - t : t;
  // d is the band's left edge, going from -c at progress 0 to m_width at the end, so the band
  // starts and ends wholly outside the area. With c = 64, width 240 and t = 250 of 500, d = 250 *
  // 304 / 500 - 64 = 88.
  const int d = static_cast<int>(progress * span / m_duration) - c;
  // Direction 0: the new picture left of the band, the old one right of it, the old one blended
  // over the new across the band; direction 1 the other way round.
  const CBitmapBuffer& left = m_direction == 1 ? *m_from : *m_to;
  const CBitmapBuffer& right = m_direction == 1 ? *m_to : *m_from;
  const int bandStart = std::clamp(d, 0, m_width);
  const int bandEnd = std::clamp(d + c, 0, m_width);
  CBitmapBuffer::Copy(m_work, 0, 0, bandEnd, m_height, left, 0, 0);
  CBitmapBuffer::Copy(m_work, bandEnd, 0, m_width - bandEnd, m_height, right, bandEnd, 0);
  const int band = bandEnd - bandStart;
  // The band is empty only while it lies wholly outside the area, and the two copies alone already
  // make the frame.
  if (band <= 0) return;
  std::vector<uint16_t> alpha(static_cast<size_t>(band));
  // Each band column's alpha is its distance past d scaled to 0..255 over c columns: with d = 88,
  // column 120 gets 32 * 255 / 64 = 127.
  for (int i = 0; i < band; ++i) alpha[static_cast<size_t>(i)] = static_cast<uint16_t>((bandStart + i - d) * 255 / c);
  const int rows = std::min({m_height, right.GetHeight(), m_work.GetHeight()});
  // A right picture narrower than the band's end gets no blend, and the plain copies stand.
  if (right.GetWidth() < bandEnd) return;
  for (int y = 0; y < rows; ++y) {
    qor::layout::BlendSpan(m_work.Row16(y) + bandStart, right.Row16(y) + bandStart, alpha.data(), band);
  }
}
