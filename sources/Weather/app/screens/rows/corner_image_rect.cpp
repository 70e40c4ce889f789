/*
 * Builds and draws frames from one corner picture. Init checks the top-left picture and its mask
 * and fills the other corner slots with mirrored copies made by MirrorBuffer. Draw places the
 * corner pictures at the rectangle's corners and fills each edge by spreading one inner column or
 * row of a corner, pixel by pixel through FillRect, with the mask value as each pixel's blend. The
 * top-part class draws only the top corners and the top edge; CCornerImageRect adds the bottom
 * corners, the bottom edge and both side edges on top of that.
 */
#include "screens/rows/corner_image_rect.h"

#include "pixel565.h"

#include <memory>

using qor::layout::ExpandBlue;
using qor::layout::ExpandGreen;
using qor::layout::ExpandRed;

namespace {

int BytesPerPixel(const CBitmapBuffer& buffer) { return buffer.GetBpp() / 8; }

CBitmapBufferPtr MirrorBuffer(const CBitmapBuffer& source, bool leftRight, bool topBottom) {
  auto mirrored = std::make_shared<CBitmapBuffer>();
  // Only 16 bits per pixel keeps RGB565; any other depth is made as 8 bits, and Init's checks
  // allow only 8-bit depths beyond 16.
  const int format = source.GetBpp() == 16 ? BB_FORMAT_RGB565 : BB_FORMAT_8BPP;
  const int w = source.GetWidth(), h = source.GetHeight(), bytes = BytesPerPixel(source);
  if (!mirrored->Create(w, h, format)) return nullptr;
  for (int y = 0; y < h; ++y) {
    // Flipping top to bottom reads source rows from the last one, and flipping left to right reads
    // pixels from the end, copying each pixel's bytes whole; for example, with width 4, x 0 takes
    // source pixel 3.
    const BYTE* from = source.Row(topBottom ? h - 1 - y : y);
    BYTE* to = mirrored->Row(y);
    for (int x = 0; x < w; ++x) {
      const int sx = leftRight ? w - 1 - x : x;
      for (int b = 0; b < bytes; ++b) to[x * bytes + b] = from[sx * bytes + b];
    }
  }
  return mirrored;
}

// The colour of a picture's pixel: RGB565, or an 8-bit level taken as grey.
COLORREF PixelColour(const CBitmapBuffer& image, int x, int y) {
  if (image.GetBpp() == 8) {
    const BYTE level = image.Row(y)[x];
    return RGB(level, level, level);
  }
  const WORD p = image.Row16(y)[x];
  return RGB(ExpandRed(p), ExpandGreen(p), ExpandBlue(p));
}

}  // namespace

bool MirrorSkinImage(const CSkinImage& source, bool leftRight, bool topBottom, CSkinImage& mirrored) {
  // A missing or failed picture or mask returns false and leaves `mirrored` as it was.
  if (!source.Image() || !source.Mask()) return false;
  CBitmapBufferPtr image = MirrorBuffer(*source.Image(), leftRight, topBottom);
  CBitmapBufferPtr mask = MirrorBuffer(*source.Mask(), leftRight, topBottom);
  if (!image || !mask) return false;
  mirrored = CSkinImage(std::move(image), std::move(mask));
  return true;
}

void CTopPartCornerImageRect::Reset() {
  for (CSkinImage& corner : m_corners) corner.Reset();
}

HRESULT CTopPartCornerImageRect::Init(const CSkinImage& corner) {
  // Resetting first means every failure below leaves the frame empty.
  Reset();
  const CBitmapBufferPtr& image = corner.Image();
  const CBitmapBufferPtr& mask = corner.Mask();
  if (!image || !mask || image->IsEmpty() || mask->IsEmpty()) return E_FAIL;
  if ((image->GetBpp() != 8 && image->GetBpp() != 16) || mask->GetBpp() != 8) return E_FAIL;
  if (image->GetWidth() != mask->GetWidth() || image->GetHeight() != mask->GetHeight()) return E_FAIL;
  m_corners[TOP_LEFT] = corner;
  // If mirroring fails, the already stored top-left corner is dropped as well.
  if (!MirrorSkinImage(corner, true, false, m_corners[TOP_RIGHT])) {
    Reset();
    return E_FAIL;
  }
  return S_OK;
}

void CTopPartCornerImageRect::RepeatColumn(CBitmapBuffer& target, int corner, int column, int x0, int y0,
                                           int length) const {
  const CSkinImage& picture = m_corners[corner];
  // For each row of the corner, the pixel in `column` is spread over `length` pixels to the right,
  // blended by that pixel's mask value.
  for (int y = 0; y < picture.GetHeight(); ++y)
    CBitmapBuffer::FillRect(target, x0, y0 + y, length, 1, PixelColour(*picture.Image(), column, y),
                            picture.Mask()->Row(y)[column]);
}

void CTopPartCornerImageRect::RepeatRow(CBitmapBuffer& target, int corner, int row, int x0, int y0, int length) const {
  const CSkinImage& picture = m_corners[corner];
  // For each column of the corner, the pixel in `row` is spread over `length` pixels downward,
  // blended by that pixel's mask value.
  for (int x = 0; x < picture.GetWidth(); ++x)
    CBitmapBuffer::FillRect(target, x0 + x, y0, 1, length, PixelColour(*picture.Image(), x, row),
                            picture.Mask()->Row(row)[x]);
}

void CTopPartCornerImageRect::Draw(CBitmapBuffer& target, const RECT& rect) const {
  const int cw = CornerWidth(), ch = CornerHeight();
  // A rectangle too narrow for two corners side by side, or lower than one corner, draws nothing.
  if (IsEmpty() || rect.right - rect.left < 2 * cw || rect.bottom - rect.top < ch) return;
  m_corners[TOP_LEFT].Draw(target, rect.left, rect.top);
  m_corners[TOP_RIGHT].Draw(target, rect.right - cw, rect.top);
  // The top edge repeats the top-left corner's innermost column (cw - 1) between the two corners;
  // for example, a 100-pixel-wide rectangle with 8-pixel corners fills 84 pixels starting at left
  // + 8.
  RepeatColumn(target, TOP_LEFT, cw - 1, rect.left + cw, rect.top, rect.right - rect.left - 2 * cw);
}

HRESULT CCornerImageRect::Init(const CSkinImage& corner) {
  // The base Init makes the top two corners; if either bottom mirror fails, all four are dropped.
  const HRESULT hr = CTopPartCornerImageRect::Init(corner);
  if (FAILED(hr)) return hr;
  if (!MirrorSkinImage(corner, false, true, m_corners[BOTTOM_LEFT]) ||
      !MirrorSkinImage(corner, true, true, m_corners[BOTTOM_RIGHT])) {
    Reset();
    return E_FAIL;
  }
  return S_OK;
}

void CCornerImageRect::Draw(CBitmapBuffer& target, const RECT& rect) const {
  const int cw = CornerWidth(), ch = CornerHeight();
  // Here the height must hold two corners, which the base check alone does not require.
  if (IsEmpty() || rect.right - rect.left < 2 * cw || rect.bottom - rect.top < 2 * ch) return;
  CTopPartCornerImageRect::Draw(target, rect);
  const int across = rect.right - rect.left - 2 * cw, down = rect.bottom - rect.top - 2 * ch;
  m_corners[BOTTOM_LEFT].Draw(target, rect.left, rect.bottom - ch);
  m_corners[BOTTOM_RIGHT].Draw(target, rect.right - cw, rect.bottom - ch);
  // The bottom edge uses the bottom-left corner's inner column. The side edges repeat the top
  // corners' bottom row (ch - 1) down the `down` pixels between the top and bottom corners.
  RepeatColumn(target, BOTTOM_LEFT, cw - 1, rect.left + cw, rect.bottom - ch, across);
  RepeatRow(target, TOP_LEFT, ch - 1, rect.left, rect.top + ch, down);
  RepeatRow(target, TOP_RIGHT, ch - 1, rect.right - cw, rect.top + ch, down);
}
