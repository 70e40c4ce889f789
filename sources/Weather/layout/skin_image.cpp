/*
 * Size, creation and drawing of a picture paired with an optional mask. Width and height come from
 * the picture, or from the mask when there is no picture. Drawing picks a plain copy, a masked
 * copy, a blend or a white fill according to which of the two buffers exist and the picture's bit
 * depth.
 */
#include "skin_image.h"

#include "com/qor_exception.h"

#include <new>

int CSkinImage::GetWidth() const {
  if (m_image) return m_image->GetWidth();
  return m_mask ? m_mask->GetWidth() : 0;
}

int CSkinImage::GetHeight() const {
  if (m_image) return m_image->GetHeight();
  return m_mask ? m_mask->GetHeight() : 0;
}

// Reset runs first, so a failed create leaves the image empty. Both new buffers are stored only
// once both exist, and allocation or create failures come back as false instead of escaping as
// exceptions.
bool CSkinImage::Create(int width, int height, int maskFormat) {
  Reset();
  try {
    auto image = std::make_shared<CBitmapBuffer>();
    if (!image->Create(width, height, BB_FORMAT_RGB565)) CQorException::ThrowCheckFailed();
    auto mask = std::make_shared<CBitmapBuffer>();
    if (!mask->Create(width, height, maskFormat)) CQorException::ThrowCheckFailed();
    m_image = std::move(image);
    m_mask = std::move(mask);
    return true;
  } catch (const CQorException&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The picture alone is copied; an 8-bit picture with a mask uses CopyMasked8; any other picture
// with a mask blends at full strength; a mask alone fills white through it; an empty image draws
// nothing and still returns true.
bool CSkinImage::DrawPart(CBitmapBuffer& dst, int x, int y, int w, int h, int sx, int sy) const {
  if (m_image && !m_mask) return CBitmapBuffer::Copy(dst, x, y, w, h, *m_image, sx, sy);
  if (m_image && m_image->GetBpp() == 8)
    return CBitmapBuffer::CopyMasked8(dst, x, y, w, h, *m_image, sx, sy, *m_mask,
                                      static_cast<COLORREF>(-1));
  if (m_image) return CBitmapBuffer::BlendMasked(dst, x, y, w, h, *m_image, sx, sy, *m_mask, 255);
  if (m_mask) return CBitmapBuffer::FillMasked(dst, x, y, w, h, 0xFFFFFF, sx, sy, *m_mask, 255);
  return true;
}

bool CSkinImage::Draw(CBitmapBuffer& dst, int x, int y) const {
  return DrawPart(dst, x, y, GetWidth(), GetHeight(), 0, 0);
}

// Centres by halving the leftover space: with a rect from 0 to 100 and a 40-wide image, x = (0 +
// 100 - 40) / 2 = 30. Unlike Draw, an empty image returns false.
bool CSkinImage::DrawCentered(CBitmapBuffer& dst, const RECT& rect) const {
  if (IsEmpty()) return false;
  return Draw(dst, (rect.left + rect.right - GetWidth()) / 2,
              (rect.top + rect.bottom - GetHeight()) / 2);
}

// Copies picture into picture and mask into mask, skipping any half that either side lacks. The
// result is false if any copy that ran failed, and true when none ran.
bool CSkinImage::CopyFrom(int x, int y, int w, int h, const CSkinImage& src, int sx, int sy) {
  bool ok = true;
  if (m_image && src.m_image) ok = CBitmapBuffer::Copy(*m_image, x, y, w, h, *src.m_image, sx, sy) && ok;
  if (m_mask && src.m_mask) ok = CBitmapBuffer::Copy(*m_mask, x, y, w, h, *src.m_mask, sx, sy) && ok;
  return ok;
}
