/*
 * Draws three kinds of line and rectangle plugins onto the paint target's bitmap. The separator
 * splits one 8-bit skin picture and its mask into three equal cells. Its ReadAttributes loads the
 * picture, the bound rectangle and the cell width, and its Paint draws a left cap, the middle cell
 * tiled, and a right cap at the scrolled position. The gradient separator shades its paint
 * rectangle, and the rectangle plugin reads its colour, opacity and border settings at each paint.
 */
#include "line_plugins.h"
#include "colour_conversion.h"
#include "window_services.h"

#include <algorithm>

namespace XmlLayouts {

HRESULT CDlgPluginSeparator::ReadAttributes() {
  const CRefPtr<UniformSkin::CSkin> skin = GetSkin();
  if (!skin) CQorException::ThrowCheckFailed();
  CSkinReadScope scope(skin.Get(), true, true);
  if (!skin->GetImage(u"Separator", m_image, true, SKIN_IMAGE_REQUIRED | SKIN_MASK_REQUIRED) || !m_image.Image() ||
      !m_image.Mask() || m_image.Image()->GetBpp() != 8 || m_image.Mask()->GetBpp() != 8)
    CQorException::ThrowCheckFailed();
  m_cap = m_image.GetWidth() / 3;
  m_height = m_image.GetHeight();
  const HRESULT hr = Context() ? Context()->GetBoundRect(&m_rect) : E_FAIL;
  if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
  // The bound rectangle must hold both caps, so the tiling between them never starts past the
  // right cap.
  if (m_cap <= 0 || m_rect.right - m_rect.left < 2 * m_cap) CQorException::ThrowCheckFailed();
  return S_OK;
}

HRESULT CDlgPluginSeparator::Paint(HDC dc, void*, int) {
  CBitmapBuffer target;
  if (!AttachPaintTarget(target, dc) || m_image.IsEmpty()) return S_OK;
  const CBitmapBuffer& picture = *m_image.Image();
  const CBitmapBuffer& mask = *m_image.Mask();
  // the line scrolls with the content it separates
  RECT rect = m_rect;
  if (const DIALOG_PAINT* paint = CurrentPaint())
    OffsetRect(&rect, paint->origin.x - paint->scroll.x, paint->origin.y - paint->scroll.y);
  const int cap = m_cap, top = rect.top;
  CBitmapBuffer::CopyMasked8(target, rect.left, top, cap, m_height, picture, 0, 0, mask, CLR_INVALID);
  for (int x = rect.left + cap; x < rect.right - cap; x += cap) {
    // The last tile is cut to what is left. At width 95 with caps of 10, tiles start at 10 through
    // 80, and the one at 80 is 5 wide.
    const int w = std::min<int>(rect.right - cap - x, cap);
    CBitmapBuffer::CopyMasked8(target, x, top, w, m_height, picture, cap, 0, mask, CLR_INVALID);
  }
  CBitmapBuffer::CopyMasked8(target, rect.right - cap, top, cap, m_height, picture, 2 * cap, 0, mask, CLR_INVALID);
  return S_OK;
}

HRESULT CGradientSeparatorPlugin::GetSelectionType(int, int* type) {
  if (!type) throw CQorException(E_INVALIDARG);
  *type = SELECTION_NONE;
  return S_OK;
}

HRESULT CGradientSeparatorPlugin::Paint(const DIALOG_PAINT* paint) {
  if (!paint || !TestCondition()) return S_OK;
  CBitmapBuffer target;
  RECT r;
  if (!AttachPaintTarget(target, paint->dc) || !GetPaintRect(*paint, r)) return S_OK;
  if (r.bottom <= 0 || r.top >= target.GetHeight()) return S_OK;
  // Alignments 0 and 2 pass through unchanged; every other value gives 1.
  const int mode = GetAlign() == 0 ? 0 : GetAlign() == 2 ? 2 : 1;
  ShadeRect(target, r.left, r.top, r.right, r.bottom, mode);
  return S_OK;
}

HRESULT CDlgPluginRect::Paint(const DIALOG_PAINT* paint) {
  if (!paint || !TestCondition()) return S_OK;
  int colour = 0, opacity = 0, borderOnly = 0, size = 1;
  ReadInt(u"LineColor", colour);
  ReadInt(u"LineOpacity", opacity);
  ReadInt(u"BorderOnly", borderOnly);
  ReadInt(u"BorderSize", size);
  opacity &= 0xFF;
  CBitmapBuffer target;
  RECT r;
  if (!AttachPaintTarget(target, paint->dc) || !GetPaintRect(*paint, r)) return S_OK;
  // A zero-width or zero-height rectangle is widened to one pixel.
  if (r.right == r.left) r.right = r.left + 1;
  if (r.bottom == r.top) r.bottom = r.top + 1;
  const int w = r.right - r.left, h = r.bottom - r.top;
  const COLORREF c = static_cast<COLORREF>(colour);
  if (borderOnly) {
    // The top and bottom strips stop size pixels short of each end. Only the side strips cover the
    // corners, so no pixel is filled twice at partial opacity.
    CBitmapBuffer::FillRect(target, r.left + size, r.top, w - 2 * size, size, c, opacity);
    CBitmapBuffer::FillRect(target, r.left + size, r.bottom - size, w - 2 * size, size, c, opacity);
    CBitmapBuffer::FillRect(target, r.left, r.top, size, h, c, opacity);
    CBitmapBuffer::FillRect(target, r.right - size, r.top, size, h, c, opacity);
  } else {
    CBitmapBuffer::FillRect(target, r.left, r.top, w, h, c, opacity);
  }
  return S_OK;
}

}  // namespace XmlLayouts
