/*
 * Loads the image into m_source and cuts it into cells, either squares as wide as the picture half
 * or runs of rows closed by markers. LoadSource resets all state first and keeps only widths that
 * are even and at least 2. Each loader then sizes m_work for its largest cell. A failed creation
 * resets everything, so m_loaded holds only with cells and a work DIB in place.
 */
#include "sliced_bitmap.h"

#include <algorithm>

bool CSlicedBitmap::LoadSource(HBITMAP bitmap) {
  Reset();
  if (!m_source.LoadFromBitmap(bitmap)) return false;
  if (m_source.Width() < 2 || m_source.Width() % 2 != 0 || m_source.Height() < 1) {
    m_source.Reset();
    return false;
  }
  return true;
}

void CSlicedBitmap::Reset() {
  m_loaded = false;
  m_cells.clear();
  m_work.Reset();
  m_source.Reset();
}

bool CSlicedBitmap::LoadInSquares(HBITMAP bitmap) {
  if (!LoadSource(bitmap)) return false;
  const int side = m_source.Width() / 2;
  // Rows below the last whole square are dropped: a source 16 wide (side 8) and 20 rows tall gives
  // two cells.
  const int count = m_source.Height() / side;
  for (int i = 0; i < count; ++i) m_cells.push_back({i * side, side, 0, 0});
  m_loaded = m_work.Create(side, side);
  if (!m_loaded) Reset();
  return m_loaded;
}

bool CSlicedBitmap::LoadWithMarkers(HBITMAP bitmap) {
  if (!LoadSource(bitmap)) return false;
  const int half = m_source.Width() / 2, height = m_source.Height();
  m_cells.push_back({0, 0, 0, 0});
  int pendingX = 0, pendingY = 0, tallest = 0;
  for (int row = 0; row < height; ++row) {
    for (int j = 0; j < half; ++j) {
      const BYTE* p = m_source.Pixel(half + j, row);
      // Grey pixels, equal in all three bytes, are not markers.
      if (p[0] == p[1] && p[1] == p[2]) continue;
      SLICE_CELL& cell = m_cells.back();
      if (j > 0) {
        pendingX = j;
        pendingY = row - cell.top;
        continue;
      }
      // A closing marker: later markers of this row already belong to the next cell.
      cell.height = row + 1 - cell.top;
      cell.anchorX = pendingX;
      cell.anchorY = pendingY;
      tallest = std::max(tallest, cell.height);
      pendingX = pendingY = 0;
      if (row != height - 1) m_cells.push_back({row + 1, 0, 0, 0});
    }
  }
  m_loaded = m_work.Create(half, tallest);
  if (!m_loaded) Reset();
  return m_loaded;
}

const SLICE_CELL* CSlicedBitmap::GetCell(int index) const {
  if (!m_loaded || index < 0 || index >= static_cast<int>(m_cells.size())) return nullptr;
  return &m_cells[index];
}
