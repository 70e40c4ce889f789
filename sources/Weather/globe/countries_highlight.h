// The country of the shown city, reddened on the globe's surface. A country image of the
// surface's size holds a country number per texel; "map.dat" lists the country identifiers of
// the cities database in number order (identifier i is number i + 1).
#pragma once

#include "bitmap_buffer.h"

#include <win/types.h>

#include <cstddef>
#include <map>
#include <vector>

namespace qor::globe {

class CCountriesHighlight {
 public:
  // map.dat must hold 1 to 255 whole little-endian 32-bit identifiers (4 to 1020 bytes) and the
  // image must be 8-bit; anything else leaves the highlight empty and fails.
  bool Load(CBitmapBufferPtr countries, const BYTE* mapBytes, size_t mapSize);
  void Clear();
  bool IsLoaded() const { return m_countries != nullptr; }
  // 0 for an identifier not in the map.
  int NumberOf(DWORD countryId) const;

  // Tints every texel of the country (green and blue halved, red raised toward full); true when
  // the surface matched the image's size and the country is known.
  bool Apply(CBitmapBuffer& surface, DWORD countryId) const;

 private:
  // A row's stretch of one country's texels, [x0, x1).
  struct Run {
    int y, x0, x1;
  };
  // Where the country of that number lies, found in the image once and kept: the surface is
  // composed again for every weather frame, and a country is a small part of the image.
  const std::vector<Run>& RunsOf(int number) const;

  CBitmapBufferPtr m_countries;
  std::map<DWORD, int> m_numbers;
  mutable std::map<int, std::vector<Run>> m_runs;
};

// The tint of one RGB565 texel.
WORD HighlightTexel(WORD texel);

}  // namespace qor::globe
