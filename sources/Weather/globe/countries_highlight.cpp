/*
 * Tints one country on a 16-bit surface by finding that country's number in an 8-bit country image
 * of the same size. Load takes the image and a table of identifiers, in which each identifier's
 * number is its position plus one. Apply turns an identifier into its number, gets the runs of
 * texels carrying it (scanned once, then cached) and rewrites those surface texels with
 * HighlightTexel.
 */
#include "countries_highlight.h"

namespace qor::globe {

WORD HighlightTexel(WORD p) {
  const int red = p >> 11, green = (p >> 5) & 0x3F, blue = p & 0x1F;
  // Red moves halfway toward full and stays within 5 bits: 0 becomes 15, 20 becomes 25, and 31
  // stays 31.
  const int raised = red + 15 - (red >> 1);
  return static_cast<WORD>((raised << 11) | ((green >> 1) << 5) | (blue >> 1));
}

bool CCountriesHighlight::Load(CBitmapBufferPtr countries, const BYTE* mapBytes, size_t mapSize) {
  // Cleared first, so any refusal leaves nothing loaded.
  Clear();
  if (!countries || countries->GetBpp() != 8 || !mapBytes || mapSize < 4 || mapSize > 1020 ||
      mapSize % 4 != 0)
    return false;
  for (size_t i = 0; i + 4 <= mapSize; i += 4) {
    const DWORD id = mapBytes[i] | (mapBytes[i + 1] << 8) | (mapBytes[i + 2] << 16) |
                     (static_cast<DWORD>(mapBytes[i + 3]) << 24);
    // emplace keeps the first number of an identifier listed twice; with at most 255 entries,
    // every number fits in a texel byte, and 0 is never given.
    m_numbers.emplace(id, static_cast<int>(i / 4) + 1);
  }
  m_countries = std::move(countries);
  m_runs.clear();
  return true;
}

void CCountriesHighlight::Clear() {
  m_countries.reset();
  m_numbers.clear();
  m_runs.clear();
}

int CCountriesHighlight::NumberOf(DWORD countryId) const {
  const auto found = m_numbers.find(countryId);
  return found == m_numbers.end() ? 0 : found->second;
}

const std::vector<CCountriesHighlight::Run>& CCountriesHighlight::RunsOf(int number) const {
  const auto found = m_runs.find(number);
  if (found != m_runs.end()) return found->second;
  // The entry is made before the scan, so a number with no texels caches an empty list as well;
  // std::map keeps the returned reference valid as other numbers are added.
  std::vector<Run>& runs = m_runs[number];
  for (int y = 0; y < m_countries->GetHeight(); ++y) {
    const BYTE* countries = m_countries->Row(y);
    const int width = m_countries->GetWidth();
    for (int x = 0; x < width;) {
      if (countries[x] != number) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < width && countries[x] == number) ++x;
      runs.push_back(Run{y, start, x});
    }
  }
  return runs;
}

bool CCountriesHighlight::Apply(CBitmapBuffer& surface, DWORD countryId) const {
  // Runs use the country image's coordinates, so the surface must match its size exactly.
  if (!m_countries || surface.GetBpp() != 16 || surface.GetWidth() != m_countries->GetWidth() ||
      surface.GetHeight() != m_countries->GetHeight())
    return false;
  const int number = NumberOf(countryId);
  if (number == 0) return false;
  for (const Run& run : RunsOf(number)) {
    WORD* texels = surface.Row16(run.y);
    for (int x = run.x0; x < run.x1; ++x) texels[x] = HighlightTexel(texels[x]);
  }
  return true;
}

}  // namespace qor::globe
