// A frame drawn from the picture of one corner: the top-left corner (8 or 16 bits per pixel,
// with an 8-bit mask) gives the other corners as its mirror images, and the edges between the
// corners repeat the corners' inner column or row, blended through the mask.
#pragma once

#include "bitmap_buffer.h"
#include "skin_image.h"

#include <win/types.h>

// The frame's top part: the two top corners and the top edge between them.
class CTopPartCornerImageRect {
 public:
  virtual ~CTopPartCornerImageRect() = default;

  // Takes the top-left corner and makes the top-right one (mirrored left to right). E_FAIL when
  // the picture or its mask is missing, the picture is neither 8 nor 16 bits, the mask is not
  // 8 bits or the two differ in size; the frame is then empty.
  virtual HRESULT Init(const CSkinImage& corner);
  // Blends the frame into the rectangle; nothing for an empty frame or a rectangle narrower
  // (or lower) than two corners.
  virtual void Draw(CBitmapBuffer& target, const RECT& rect) const;
  bool IsEmpty() const { return m_corners[TOP_LEFT].IsEmpty(); }
  // Drops the pictures.
  void Reset();

 protected:
  enum : int { TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT, CORNERS };

  int CornerWidth() const { return m_corners[TOP_LEFT].GetWidth(); }
  int CornerHeight() const { return m_corners[TOP_LEFT].GetHeight(); }
  // The corner's column (or row) x repeated over `length` pixels from (x0, y0) along the other axis.
  void RepeatColumn(CBitmapBuffer& target, int corner, int column, int x0, int y0, int length) const;
  void RepeatRow(CBitmapBuffer& target, int corner, int row, int x0, int y0, int length) const;

  CSkinImage m_corners[CORNERS];
};

// The whole frame: four corners, and the four edges between them.
class CCornerImageRect : public CTopPartCornerImageRect {
 public:
  // Also makes the bottom corners (mirrored top to bottom, and both ways).
  HRESULT Init(const CSkinImage& corner) override;
  void Draw(CBitmapBuffer& target, const RECT& rect) const override;
};

// A copy of the picture and its mask turned over: left to right, top to bottom, or both.
bool MirrorSkinImage(const CSkinImage& source, bool leftRight, bool topBottom, CSkinImage& mirrored);
