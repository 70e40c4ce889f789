/*
 * Draws the full-screen backgrounds of the lock-screen dialogs. CGradBkgLockScreenPlugin loads the
 * background and the three separator images in LoadSkin. Its Paint either tiles an 8-pixel-wide
 * strip of the system-hue gradient and fills white through the background mask, or copies the
 * background picture; the separators go on top. LoadSkin and Layout mark the strip dirty so the
 * next Paint rebuilds it. CBackgroundLockScreenPlugin reads its colour and image again on each
 * layout and paints the image through its mask, or fills with the colour re-hued to the system
 * hue.
 */
#include "background_plugins.h"
#include "colour_conversion.h"
#include "display_helpers.h"
#include "window_services.h"

namespace XmlLayouts {

HRESULT CGradBkgLockScreenPlugin::LoadSkin() {
  const CRefPtr<UniformSkin::CSkin> skin = GetSkin();
  if (!skin) return E_FAIL;
  CSkinReadScope scope(skin.Get(), true, true);
  // Cleared first, so a failed load leaves no picture from the previous skin.
  m_background.reset();
  if (!skin->GetBitmap(m_gradient ? u"Background_m.bmp" : u"Background.bmp", m_background, true) || !m_background)
    return E_FAIL;
  static const LPCWSTR kFiles[3][2] = {{u"Separator.bmp", u"Separator_m.bmp"},
                                       {u"Separator1.bmp", u"Separator1_m.bmp"},
                                       {u"Separator2.bmp", u"Separator2_m.bmp"}};
  for (int i = 0; i < 3; ++i) {
    m_separators[i].Reset();
    skin->LoadImageFiles(kFiles[i][0], kFiles[i][1], m_separators[i], true, SKIN_IMAGE_REQUIRED | SKIN_MASK_REQUIRED);
  }
  // A new skin may change the gradient, so the strip is rebuilt at the next Paint.
  m_stripDirty = true;
  return S_OK;
}

HRESULT CGradBkgLockScreenPlugin::Layout(DIALOG_LAYOUT* layout, HDC dc) {
  m_stripDirty = true;
  return CBaseDialogPlugin::Layout(layout, dc);
}

HRESULT CGradBkgLockScreenPlugin::Paint(HDC dc, void*, int) {
  POINT offset{0, 0};
  ReadPoint(u"PictOffset", offset);
  CBitmapBuffer target;
  // A thrown check failure reaches the caller as an HRESULT through GuardPlugin in the base Paint.
  if (!AttachPaintTarget(target, dc)) CQorException::ThrowCheckFailed();
  if (m_gradient) {
    // The strip is rebuilt when the target height changed, when it was never made, or when a skin
    // or layout change marked it.
    if (m_strip.GetHeight() != target.GetHeight() || m_strip.IsEmpty() || m_stripDirty) {
      m_stripDirty = false;
      ++m_stripBuilds;
      if (!m_strip.Create(8, target.GetHeight(), BB_FORMAT_RGB565)) CQorException::ThrowCheckFailed();
      COLORREF first = 0, second = 0;
      if (GetGradientColors(first, second, 216, 100, 0, 100)) {
        FillGradientRect(m_strip.GetDC(), 0, 0, 8, m_strip.GetHeight(), first, second, 1);
      } else {
        CBitmapBuffer::FillRect(m_strip, 0, 0, 8, m_strip.GetHeight(), 0, 255);
      }
    }
    // Copies the strip once per 8 columns, so a 244-pixel target takes 31 copies, and Copy's
    // clipping trims the last one.
    for (int x = 0; x < target.GetWidth(); x += 8) CBitmapBuffer::Copy(target, x, 0, 8, m_strip.GetHeight(), m_strip, 0, 0);
    int noBackground = 0;
    // A missing "NoBackgrd" entry, or one of 0, still draws the masked white picture.
    if (m_background && !(ReadInt(u"NoBackgrd", noBackground) && noBackground != 0)) {
      CBitmapBuffer::FillMasked(target, offset.x, offset.y, m_background->GetWidth(), m_background->GetHeight(),
                                0xFFFFFF, 0, 0, *m_background, 255);
    }
  } else if (m_background) {
    CBitmapBuffer::Copy(target, offset.x, offset.y, m_background->GetWidth(), m_background->GetHeight(),
                        *m_background, 0, 0);
  }
  static const LPCWSTR kPositions[3] = {u"SeparatorY", u"Separator2Y", u"Separator3Y"};
  for (int i = 0; i < 3; ++i) {
    POINT at;
    // A separator is drawn only when its position entry exists and its image is loaded.
    if (ReadPoint(kPositions[i], at) && !m_separators[i].IsEmpty()) m_separators[i].Draw(target, at.x, at.y);
  }
  return S_OK;
}

HRESULT CBackgroundLockScreenPlugin::ReadAttributes() {
  // Reset before reading, so a layout without "BackgrdColor" returns to the no-colour value -1.
  m_colour = -1;
  ReadInt(u"BackgrdColor", m_colour);
  m_image.Reset();
  CString name;
  if (ReadString(u"ImageName", name)) {
    const CRefPtr<UniformSkin::CSkin> skin = GetSkin();
    if (!skin) CQorException::ThrowCheckFailed();
    CSkinReadScope scope(skin.Get(), true, true);
    if (!skin->GetImage(name, m_image, true, SKIN_IMAGE_REQUIRED | SKIN_MASK_REQUIRED))
      CQorException::ThrowCheckFailed();
    const CBitmapBufferPtr& picture = m_image.Image();
    // Only 16-bit pictures are re-hued, in place, and only once per read.
    if (picture && picture->GetBpp() == 16)
      CBitmapBuffer::ShiftHue(*picture, 0, 0, picture->GetWidth(), picture->GetHeight(), GetSystemBaseHue());
  }
  return S_OK;
}

HRESULT CBackgroundLockScreenPlugin::Paint(HDC dc, void*, int) {
  int colour = -1;
  if (m_colour != -1) {
    const int hue = GetSystemBaseHue();
    // A negative system hue turns the colour black.
    if (hue < 0) {
      colour = 0;
    } else {
      int h = 0, s = 0, l = 0, r = 0, g = 0, b = 0;
      RgbToHls(GetRValue(m_colour), GetGValue(m_colour), GetBValue(m_colour), h, s, l);
      // The hue is scaled by 255/240 before conversion, so a hue of 120 gives 127, while
      // saturation and lightness keep the configured colour's values.
      HlsToRgb(hue * 255 / 240, s, l, r, g, b);
      colour = static_cast<int>(RGB(r, g, b));
    }
  }
  CBitmapBuffer target;
  RECT rect;
  // With no target or no bound rectangle, nothing is drawn and the call still succeeds.
  if (!AttachPaintTarget(target, dc) || !ReadBoundRect(rect)) return S_OK;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (!m_image.IsEmpty() && m_image.Image() && m_image.Mask()) {
    if (m_image.Image()->GetBpp() == 16) {
      // 16-bit images blend at full alpha; other depths go through CopyMasked8 with the colour,
      // where -1 means each destination pixel is the base.
      CBitmapBuffer::BlendMasked(target, rect.left, rect.top, w, h, *m_image.Image(), 0, 0, *m_image.Mask(), 255);
    } else {
      CBitmapBuffer::CopyMasked8(target, rect.left, rect.top, w, h, *m_image.Image(), 0, 0, *m_image.Mask(),
                                 static_cast<COLORREF>(colour));
    }
  } else {
    // Without an image, it fills white when no colour is set.
    CBitmapBuffer::FillRect(target, rect.left, rect.top, w, h, colour == -1 ? 0xFFFFFF : static_cast<COLORREF>(colour), 255);
  }
  return S_OK;
}

}  // namespace XmlLayouts
