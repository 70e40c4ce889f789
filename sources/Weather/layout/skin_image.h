// A picture and its optional mask, shared: the unit in which skins hand out pictures.
#pragma once

#include "bitmap_buffer.h"

class CSkinImage {
 public:
  CSkinImage() = default;
  CSkinImage(CBitmapBufferPtr image, CBitmapBufferPtr mask)
      : m_image(std::move(image)), m_mask(std::move(mask)) {}
  CSkinImage(const CSkinImage&) = default;
  CSkinImage& operator=(const CSkinImage&) = default;
  // The mask goes first, then the image.
  ~CSkinImage() { Reset(); }

  int GetWidth() const;
  int GetHeight() const;
  bool IsEmpty() const { return !m_image && !m_mask; }
  void Reset() {
    m_mask.reset();
    m_image.reset();
  }

  // A new 16-bit picture and a mask of the given format code, same size.
  bool Create(int width, int height, int maskFormat);
  bool DrawPart(CBitmapBuffer& dst, int x, int y, int w, int h, int sx, int sy) const;
  bool Draw(CBitmapBuffer& dst, int x, int y) const;
  bool DrawCentered(CBitmapBuffer& dst, const RECT& rect) const;
  bool CopyFrom(int x, int y, int w, int h, const CSkinImage& src, int sx, int sy);

  const CBitmapBufferPtr& Image() const { return m_image; }
  const CBitmapBufferPtr& Mask() const { return m_mask; }
  CBitmapBufferPtr& Image() { return m_image; }
  CBitmapBufferPtr& Mask() { return m_mask; }

 private:
  CBitmapBufferPtr m_image;
  CBitmapBufferPtr m_mask;
};
