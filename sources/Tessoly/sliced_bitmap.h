// A tall image cut into cells: the left half holds the pictures, the right half at the same
// places their opacity (the red byte). Icon strips are cut in squares; clock images by markers,
// coloured pixels of the mask half that close a cell (first mask column) or set its anchor.
#pragma once

#include "dib_bitmap.h"

#include <vector>

struct SLICE_CELL {
  int top = 0;
  int height = 0;
  int anchorX = 0;
  int anchorY = 0;
};

class CSlicedBitmap {
 public:
  bool LoadWithMarkers(HBITMAP bitmap);
  bool LoadInSquares(HBITMAP bitmap);
  void Reset();

  bool IsLoaded() const { return m_loaded; }
  const SLICE_CELL* GetCell(int index) const;
  int CellCount() const { return m_loaded ? static_cast<int>(m_cells.size()) : 0; }
  int CellWidth() const { return m_loaded ? m_source.Width() / 2 : 0; }
  const CDibBitmap& Source() const { return m_source; }

 private:
  bool LoadSource(HBITMAP bitmap);

  bool m_loaded = false;
  CDibBitmap m_source;
  std::vector<SLICE_CELL> m_cells;
  CDibBitmap m_work;
};
