/*
 * Draws frames from skin pictures. The frame with background reads a nine-cell picture when its
 * attributes are read and keeps a copy of its own. It re-hues that copy toward a configured colour
 * or the system base hue, then paints corners, tiled edges and a filled centre at one opacity,
 * reloading when the followed hue changes. The clickable variant becomes selectable after a key-up
 * event. The plain frame builds eight border tiles over its background colour in a private buffer,
 * then blends the result onto the target at the skin's opacity.
 */
#include "frame_plugins.h"
#include "colour_conversion.h"
#include "window_services.h"

#include <algorithm>
#include <cstdlib>

namespace XmlLayouts {

namespace {

// found reports whether the skin's bag holds the opacity; the value stays 0 when it doesn't.
int SkinOpacity(UniformSkin::CSkin& skin, bool& found) {
  int value = 0;
  found = GetDataBagInt(skin.GetDataBag(), u"BackgrdOpacity", value);
  return value;
}

// Expands an RGB565 pixel by moving each field to the top of its byte, leaving the low bits zero.
// Example: 0xFFFF gives red 0xF8, green 0xFC and blue 0xF8.
COLORREF PixelColour(WORD p) {
  return RGB((p >> 8) & 0xF8, (p >> 3) & 0xFC, (p & 0x1F) << 3);
}

int HueOf(WORD p) {
  int h = 0, s = 0, l = 0;
  const COLORREF c = PixelColour(p);
  RgbToHls(GetRValue(c), GetGValue(c), GetBValue(c), h, s, l);
  return h;
}

// Blends part of a picture with its mask onto the target.
void Piece(CBitmapBuffer& target, const CSkinImage& image, int x, int y, int w, int h, int sx, int sy, int alpha) {
  if (w <= 0 || h <= 0) return;
  CBitmapBuffer::BlendMasked(target, x, y, w, h, *image.Image(), sx, sy, *image.Mask(), alpha);
}

}  // namespace

HRESULT CDlgPluginFrameWithBackground::ReadAttributes() {
  const HRESULT hr = CSmartDialogPlugin::ReadAttributes();
  if (FAILED(hr)) return hr;
  // The picture name defaults to Frame when the entry has no FrameImage.
  CString name(u"Frame");
  ReadString(u"FrameImage", name);
  const CRefPtr<UniformSkin::CSkin> skin = GetSkin();
  if (!skin) CQorException::ThrowCheckFailed();
  CSkinReadScope scope(skin.Get(), true, true);
  CSkinImage loaded;
  if (!skin->GetImage(name, loaded, true, SKIN_IMAGE_REQUIRED | SKIN_MASK_REQUIRED) || !loaded.Image() ||
      !loaded.Mask() || loaded.Image()->GetBpp() != 16)
    CQorException::ThrowCheckFailed();
  // the picture is re-hued in place: keep a copy of our own, not the skin's cached one
  m_image = CSkinImage();
  if (!m_image.Create(loaded.GetWidth(), loaded.GetHeight(), BB_FORMAT_8BPP)) CQorException::ThrowOutOfMemory();
  m_image.Mask() = loaded.Mask();
  CBitmapBuffer::Copy(*m_image.Image(), 0, 0, loaded.GetWidth(), loaded.GetHeight(), *loaded.Image(), 0, 0);

  int target = -1;
  int colour = 0;
  // Without a BackgroundColor the frame follows the system base hue and records it, so Paint can
  // notice a change. Hues on the 0..240 scale are rescaled to 0..255, so 120 becomes 127. A
  // negative hue means no re-hue.
  if (!ReadInt(u"BackgroundColor", colour)) {
    m_followHue = true;
    m_hueAtLoad = GetSystemBaseHue();
    target = m_hueAtLoad < 0 ? -1 : m_hueAtLoad * 255 / 240;
  } else {
    m_followHue = false;
    const int hue = RgbToHue240(static_cast<COLORREF>(colour));
    target = hue < 0 ? -1 : hue * 255 / 240;
  }
  // The picture is split into three by three cells. The bound must hold two cells each way and the
  // cells must not be empty, or a check failure is thrown.
  m_cellWidth = m_image.GetWidth() / 3;
  m_cellHeight = m_image.GetHeight() / 3;
  RECT rect;
  if (!ReadBoundRect(rect) || rect.right - rect.left < 2 * m_cellWidth || rect.bottom - rect.top < 2 * m_cellHeight ||
      m_cellWidth <= 0 || m_cellHeight <= 0)
    CQorException::ThrowCheckFailed();
  bool found = false;
  // Opacity comes from the entry, then from the skin's BackgrdOpacity, then 179. Only the low byte
  // is kept, so 300 becomes 44.
  if (!ReadInt(u"BackgroundOpacity", m_opacity)) {
    m_opacity = SkinOpacity(*skin, found);
    if (!found) m_opacity = 179;
  }
  m_opacity &= 0xFF;
  CBitmapBuffer& picture = *m_image.Image();
  // The hue is sampled one pixel inside the centre cell, clamped to the picture. Re-hueing is
  // skipped when the sample is within 2 of the target, and only pixels of exactly the sampled hue
  // are changed.
  const WORD sample = picture.Row16(std::min(m_cellHeight + 1, picture.GetHeight() - 1))[std::min(m_cellWidth + 1, picture.GetWidth() - 1)];
  const int sampledHue = HueOf(sample);
  if (target >= 0 && std::abs(target - sampledHue) > 2)
    ReplaceHue(picture, 0, 0, picture.GetWidth(), picture.GetHeight(), target, sampledHue);
  // The centre fill colour is read from the same pixel after re-hueing.
  m_background = PixelColour(picture.Row16(std::min(m_cellHeight + 1, picture.GetHeight() - 1))[std::min(m_cellWidth + 1, picture.GetWidth() - 1)]);
  return S_OK;
}

HRESULT CDlgPluginFrameWithBackground::GetSelectionType(int, int* type) {
  if (!type) throw CQorException(E_INVALIDARG);
  *type = SELECTION_NONE;
  return S_OK;
}

// A frame that follows the system hue rereads its attributes, and so re-hues a fresh copy, when
// the base hue differs from the one it was loaded with.
HRESULT CDlgPluginFrameWithBackground::Paint(const DIALOG_PAINT* paint) {
  if (!paint || !TestCondition()) return S_OK;
  return GuardPlugin([&]() -> HRESULT {
    if (m_followHue && GetSystemBaseHue() != m_hueAtLoad) ReadAttributes();
    CBitmapBuffer target;
    RECT r;
    if (!AttachPaintTarget(target, paint->dc) || !GetPaintRect(*paint, r) || m_image.IsEmpty()) return S_OK;
    const int cw = m_cellWidth, ch = m_cellHeight, a = m_opacity;
    // Corners come from the corner cells, and edges repeat the middle edge cells, with the last
    // one cut to fit. Example: a rect 100 wide with 16-pixel cells draws full top tiles at 16, 32,
    // 48 and 64 and a 4-wide one at 80.
    Piece(target, m_image, r.left, r.top, cw, ch, 0, 0, a);
    Piece(target, m_image, r.left, r.bottom - ch, cw, ch, 0, 2 * ch, a);
    Piece(target, m_image, r.right - cw, r.top, cw, ch, 2 * cw, 0, a);
    Piece(target, m_image, r.right - cw, r.bottom - ch, cw, ch, 2 * cw, 2 * ch, a);
    for (int x = r.left + cw; x < r.right - cw; x += cw) {
      const int w = std::min<int>(r.right - cw - x, cw);
      Piece(target, m_image, x, r.top, w, ch, cw, 0, a);
      Piece(target, m_image, x, r.bottom - ch, w, ch, cw, 2 * ch, a);
    }
    for (int y = r.top + ch; y < r.bottom - ch; y += ch) {
      const int h = std::min<int>(r.bottom - ch - y, ch);
      Piece(target, m_image, r.left, y, cw, h, 0, ch, a);
      Piece(target, m_image, r.right - cw, y, cw, h, 2 * cw, ch, a);
    }
    CBitmapBuffer::FillRect(target, r.left + cw, r.top + ch, r.right - r.left - 2 * cw, r.bottom - r.top - 2 * ch,
                            m_background, a);
    return S_OK;
  });
}

// Selectable by plugin only after a key-up event and until the next key-down.
HRESULT CDlgPluginFrameWithBackgroundClickable::GetSelectionType(int, int* type) {
  if (!type) throw CQorException(E_INVALIDARG);
  *type = m_down ? SELECTION_BY_PLUGIN : SELECTION_NONE;
  return S_OK;
}

// Events are only watched and never reported as handled.
HRESULT CDlgPluginFrameWithBackgroundClickable::OnEvent(int code, LPARAM, void*) {
  if (code == DIALOG_EVENT_KEY_UP) m_down = true;
  if (code == DIALOG_EVENT_KEY_DOWN) m_down = false;
  return S_FALSE;
}

HRESULT CDlgPluginFrame::ReadAttributes() {
  const HRESULT hr = CSmartDialogPlugin::ReadAttributes();
  if (FAILED(hr)) return hr;
  const CRefPtr<UniformSkin::CSkin> skin = GetSkin();
  if (!skin) CQorException::ThrowCheckFailed();
  CSkinReadScope scope(skin.Get(), true, true);
  // Border must be 16-bit with a mask. One eighth of its width is the tile width and its full
  // height is the tile height.
  if (!skin->GetImage(u"Border", m_border, true, SKIN_IMAGE_REQUIRED | SKIN_MASK_REQUIRED) || !m_border.Image() ||
      !m_border.Mask() || m_border.Image()->GetBpp() != 16)
    CQorException::ThrowCheckFailed();
  int colour = 0;
  // A missing BackgroundColor leaves the colour 0.
  ReadInt(u"BackgroundColor", colour);
  m_background = static_cast<COLORREF>(colour);
  m_tile = m_border.GetWidth() / 8;
  m_imageHeight = m_border.GetHeight();
  RECT rect;
  if (m_tile <= 0 || !ReadBoundRect(rect) || rect.right - rect.left < 2 * m_tile ||
      rect.bottom - rect.top < 2 * m_imageHeight)
    CQorException::ThrowCheckFailed();
  bool found = false;
  // The skin must supply an opacity; unlike the framed background there is no default.
  m_opacity = SkinOpacity(*skin, found) & 0xFF;
  if (!found) CQorException::ThrowCheckFailed();
  return S_OK;
}

// The eight tiles of "Border", left to right: top-left, top, top-right, left, right,
// bottom-left, bottom, bottom-right; each tile width wide and the picture's height tall. The
// frame is composed over the background colour at full strength and then blended at the
// opacity.
HRESULT CDlgPluginFrame::Paint(const DIALOG_PAINT* paint) {
  if (!paint || !TestCondition()) return S_OK;
  return GuardPlugin([&]() -> HRESULT {
    CBitmapBuffer target;
    RECT r;
    if (!AttachPaintTarget(target, paint->dc) || !GetPaintRect(*paint, r) || m_border.IsEmpty()) return S_OK;
    const int w = r.right - r.left, h = r.bottom - r.top, t = m_tile, th = m_imageHeight;
    CBitmapBuffer picture, mask;
    if (!picture.Create(w, h, BB_FORMAT_RGB565) || !mask.Create(w, h, BB_FORMAT_8BPP)) return S_OK;
    // The buffer starts as solid background and the mask is fully set, so the whole rectangle, not
    // just the tiles, is blended at m_opacity.
    CBitmapBuffer::FillRect(picture, 0, 0, w, h, m_background, 255);
    for (int y = 0; y < h; ++y) std::fill_n(mask.Row(y), w, BYTE{255});
    const CBitmapBuffer& image = *m_border.Image();
    const auto tile = [&](int index, int x, int y, int tw, int tht) {
      if (tw > 0 && tht > 0) CBitmapBuffer::BlendMasked(picture, x, y, tw, tht, image, index * t, 0, *m_border.Mask(), 255);
    };
    tile(0, 0, 0, t, th);
    tile(2, w - t, 0, t, th);
    tile(5, 0, h - th, t, th);
    tile(7, w - t, h - th, t, th);
    // Edge tiles repeat between the corners, with the last one cut to fit.
    for (int x = t; x < w - t; x += t) {
      tile(1, x, 0, std::min(w - t - x, t), th);
      tile(6, x, h - th, std::min(w - t - x, t), th);
    }
    for (int y = th; y < h - th; y += th) {
      tile(3, 0, y, t, std::min(h - th - y, th));
      tile(4, w - t, y, t, std::min(h - th - y, th));
    }
    CBitmapBuffer::BlendMasked(target, r.left, r.top, w, h, picture, 0, 0, mask, m_opacity);
    return S_OK;
  });
}

}  // namespace XmlLayouts
