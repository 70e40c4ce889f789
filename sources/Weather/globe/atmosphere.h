// The white halo around the globe: one quadrant of a ring's alpha values, kept as spans per row
// and mirrored into the four quadrants when drawn.
#pragma once

#include "bitmap_buffer.h"

#include <win/types.h>

#include <cstdint>
#include <vector>

namespace qor::globe {

class CAtmosphere {
 public:
  // Rebuilds the spans when a parameter changed. The ring rises over fadeWidth pixels inside
  // innerRadius to peakAlpha and falls to nothing over outerWidth pixels outside it.
  void Build(int innerRadius, int outerWidth, int fadeWidth, int peakAlpha);
  // Blends the ring toward white around the centre, inside the clip (whole target when null).
  void Draw(CBitmapBuffer& target, int centreX, int centreY, const RECT* clip) const;

  // Alpha at quadrant offset (column, row); 0 outside the ring.
  int AlphaAt(int column, int row) const;
  int OuterRadius() const { return m_inner + m_outerWidth; }

 private:
  struct Span {
    int first = 0;
    int count = 0;
    size_t offset = 0;
  };
  int m_inner = -1, m_outerWidth = -1, m_fade = -1, m_peak = -1;
  // One span per quadrant row; wide windows give spans longer than a byte could count.
  std::vector<Span> m_rows;
  std::vector<uint8_t> m_alphas;
};

}  // namespace qor::globe
