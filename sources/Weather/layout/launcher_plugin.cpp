/*
 * Draws a launcher button from skin attributes and turns its activation into a command event.
 * ReadAttributes resets and reloads the state Paint reads: the icon strip, cell height, icons per
 * image, label, command, and the icon and text rectangles. Paint picks a strip cell through
 * GetIconCell. It draws that cell centred in the icon rectangle and the label in the text
 * rectangle, both moved by the paint rectangle's corner.
 */
#include "launcher_plugin.h"
#include "window_services.h"

#include "localizer/localizer.h"

namespace XmlLayouts {

HRESULT CLauncherPlugin::ReadAttributes() {
  const HRESULT hr = CSmartDialogPlugin::ReadAttributes();
  if (FAILED(hr)) return hr;
  const CRefPtr<UniformSkin::CSkin> skin = GetSkin();
  m_icons.Reset();
  m_iconHeight = 0;
  m_iconsPerImage = 1;
  CString icons;
  if (ReadString(u"Icons", icons)) {
    if (!skin) return E_FAIL;
    CSkinReadScope scope(skin.Get(), true, true);
    if (!skin->GetImage(icons, m_icons, true, SKIN_IMAGE_REQUIRED)) return E_FAIL;
    CString name;
    // With Icons set to Tabs, the data bag keys read are TabsHeight and TabsIcons. A missing or
    // non-positive count falls back to one icon per image.
    name.Format(u"%sHeight", static_cast<LPCWSTR>(icons));
    GetDataBagInt(skin->GetDataBag(), name, m_iconHeight);
    name.Format(u"%sIcons", static_cast<LPCWSTR>(icons));
    if (!GetDataBagInt(skin->GetDataBag(), name, m_iconsPerImage) || m_iconsPerImage < 1) m_iconsPerImage = 1;
  }
  m_imageId = -1;
  ReadInt(u"ImageID", m_imageId);
  m_label.Empty();
  ReadString(u"Label", m_label);
  m_command = 0;
  ReadInt(u"Command", m_command);
  RECT bound{0, 0, 0, 0};
  ReadBoundRect(bound);
  const RECT own{0, 0, bound.right - bound.left, bound.bottom - bound.top};
  // Without IconRect or TextRect, the rectangle is the whole bound rectangle moved to the origin,
  // because Paint offsets it by the paint rectangle's corner.
  if (!ReadRect(u"IconRect", m_iconRect)) m_iconRect = own;
  if (!ReadRect(u"TextRect", m_textRect)) m_textRect = own;
  m_tabSelection.Reset();
  if (m_selectionType == SELECTION_BY_PLUGIN && skin) {
    CSkinReadScope scope(skin.Get(), true, true);
    skin->GetImage(u"TabSelection", m_tabSelection, true, 0);
  }
  return S_OK;
}

HRESULT CLauncherPlugin::OnActivate(const POINT*) {
  if (m_command != 0 && Site()) Site()->SendEvent(DIALOG_EVENT_COMMAND, m_command, reinterpret_cast<void*>(static_cast<intptr_t>(m_index)));
  return S_OK;
}

int CLauncherPlugin::GetIconCell(bool selected) const {
  if (m_imageId == -1) return 0;
  // Each image takes m_iconsPerImage cells, and the second cell is its selected look. With ImageID
  // 3, two icons per image and selected, the cell is 3 x 2 + 1 = 7. Without an ImageID, cell 0 is
  // used.
  return m_imageId * m_iconsPerImage + (selected && m_iconsPerImage > 1 ? 1 : 0);
}

HRESULT CLauncherPlugin::Paint(const DIALOG_PAINT* paint) {
  if (!paint || !TestCondition()) return S_OK;
  return GuardPlugin([&]() -> HRESULT {
    RECT rect;
    CBitmapBuffer target;
    if (!GetPaintRect(*paint, rect) || !AttachPaintTarget(target, paint->dc)) return S_OK;
    const bool selected = paint->mode != DIALOG_PAINT_PLAIN;
    if (m_selectionType == SELECTION_BY_PLUGIN && paint->mode == DIALOG_PAINT_PEN_HELD && !m_tabSelection.IsEmpty())
      m_tabSelection.DrawCentered(target, rect);
    if (!m_icons.IsEmpty()) {
      const int side = m_icons.GetWidth();
      const int height = m_iconHeight > 0 ? m_iconHeight : side;
      const int cell = GetIconCell(selected);
      // Cells default to square, with the height equal to the strip width. A cell whose bottom
      // runs past the strip is not drawn.
      if (height > 0 && (cell + 1) * height <= m_icons.GetHeight()) {
        RECT icon = m_iconRect;
        OffsetRect(&icon, rect.left, rect.top);
        m_icons.DrawPart(target, (icon.left + icon.right - side) / 2, (icon.top + icon.bottom - height) / 2, side,
                         height, 0, cell * height);
      }
    }
    if (!m_label.IsEmpty()) {
      ApplyTextStyle(paint->dc, Context(), FALSE);
      RECT text = m_textRect;
      OffsetRect(&text, rect.left, rect.top);
      DrawTextW(paint->dc, LocalizeString(m_label), -1, &text,
                static_cast<UINT>(m_align | m_valign) | DT_SINGLELINE | DT_NOPREFIX);
    }
    return S_OK;
  });
}

}  // namespace XmlLayouts
