/*
 * Drives an action button of a layout dialog. ReadAttributes loads its skin images, icon index and
 * popup name, and must run before Paint, which uses them. Paint draws a centred selection
 * highlight and icon, and in plain mode draws an icon tinted to the system hue, cached until the
 * hue changes. OnEvent turns soft-key events into press, release and activation. OnActivate then
 * opens the popup menu, or passes the command to the owning dialog object, or sends a plain
 * command event, in that order of precedence.
 */
#include "action_plugin.h"
#include "IDialogObject.h"
#include "colour_conversion.h"
#include "popup_menu.h"
#include "window_services.h"

namespace XmlLayouts {

HRESULT CDlgPluginAction::ReadAttributes() {
  const CRefPtr<UniformSkin::CSkin> skin = GetSkin();
  if (!skin) CQorException::ThrowCheckFailed();
  CSkinReadScope scope(skin.Get(), true, true);
  m_selection.Reset();
  skin->GetImage(u"TabSelection", m_selection, true, 0);
  m_icons.Reset();
  // -1 means no icon, and Paint then draws only the selection highlight.
  m_iconIndex = -1;
  int index = 0;
  if (ReadInt(u"Image", index)) {
    m_iconIndex = index;
    // Failing to get the icon strip with its mask throws, but only when an Image attribute asked
    // for an icon.
    if (!skin->GetImage(u"TabIcons", m_icons, true, SKIN_IMAGE_REQUIRED | SKIN_MASK_REQUIRED))
      CQorException::ThrowCheckFailed();
    // 0 makes Paint treat each icon as square, taking its height from the strip's width.
    m_iconHeight = 0;
    GetDataBagInt(skin->GetDataBag(), u"TabIconHeight", m_iconHeight);
  }
  // Forces the next plain paint to re-tint, unless the base hue happens to equal this value.
  m_tintHue = -2;
  m_popup.Empty();
  ReadString(u"Popup", m_popup);
  return S_OK;
}

HRESULT CDlgPluginAction::OnSelect(int, const POINT* point, const RECT*) {
  // A null point means the keyboard selected the button, and the dialog then paints the highlight.
  m_byKey = point == nullptr;
  return S_OK;
}

HRESULT CDlgPluginAction::GetSelectionType(int, int* type) {
  if (!type) throw CQorException(E_INVALIDARG);
  *type = m_byKey ? SELECTION_BY_DIALOG : SELECTION_BY_PLUGIN;
  return S_OK;
}

HRESULT CDlgPluginAction::Paint(HDC dc, void*, int mode) {
  CBitmapBuffer target;
  RECT rect;
  if (!AttachPaintTarget(target, dc)) return S_OK;
  if (CurrentPaint() ? !GetPaintRect(*CurrentPaint(), rect) : !ReadBoundRect(rect)) return S_OK;
  // The button shows as selected while the pen holds it, unless the selection came from a key, or
  // while its soft key is held down.
  const bool selected = (mode == DIALOG_PAINT_PEN_HELD && !m_byKey) || m_pressed;
  if (selected && !m_selection.IsEmpty() && m_selection.Image() && m_selection.Mask()) {
    const int w = m_selection.GetWidth(), h = m_selection.GetHeight();
    // Centred in the rectangle: for example, left 0, right 100 and width 40 place the highlight at
    // x = 30.
    if (!CBitmapBuffer::CopyMasked8(target, (rect.left + rect.right - w) / 2, (rect.top + rect.bottom - h) / 2, w, h,
                                    *m_selection.Image(), 0, 0, *m_selection.Mask(), CLR_INVALID))
      CQorException::ThrowCheckFailed();
  }
  if (m_iconIndex < 0 || m_icons.IsEmpty()) return S_OK;
  const int w = m_icons.GetWidth();
  const int h = m_iconHeight ? m_iconHeight : w;
  const int x = (rect.left + rect.right - w) / 2, y = (rect.top + rect.bottom - h) / 2;
  if (!m_tinted || mode != DIALOG_PAINT_PLAIN) {
    // The icons are stacked vertically in one strip: with index 2 and h = 16 the source starts at
    // y = 32.
    m_icons.DrawPart(target, x, y, w, h, 0, h * m_iconIndex);
    return S_OK;
  }
  const int hue = GetSystemBaseHue();
  // Re-tints only when the hue has changed or nothing is cached yet; a failed Create skips the
  // icon for this paint.
  if (hue != m_tintHue || m_tintedIcon.IsEmpty()) {
    if (m_tintedIcon.IsEmpty() && !m_tintedIcon.Create(w, h, BB_FORMAT_8BPP)) return S_OK;
    m_tintedIcon.CopyFrom(0, 0, w, h, m_icons, 0, h * m_iconIndex);
    // A negative hue passes -1. Otherwise the 0..240 hue scale maps onto 0..255, so 120 becomes
    // 127.
    TintRect(*m_tintedIcon.Image(), 0, 0, w, h, hue < 0 ? -1 : hue * 255 / 240);
    m_tintHue = hue;
  }
  m_tintedIcon.DrawCentered(target, rect);
  return S_OK;
}

HRESULT CDlgPluginAction::OnEvent(int code, LPARAM, void*) {
  switch (StepSoftKey(code, m_pressed)) {
    case SoftKeyStep::Pressed: Repaint(true); break;
    // Only an activation reports the event as taken; press, release and other codes return S_FALSE
    // so the event goes on.
    case SoftKeyStep::Act: OnActivate(nullptr); return S_OK;
    case SoftKeyStep::Dropped: Repaint(false); break;
    case SoftKeyStep::None: break;
  }
  return S_FALSE;
}

// Where this button's menu opens from: the button where it shows in the window, the bar's end its
// soft key stands at (else the end nearer the button), and whether a key or the pen pressed it.
POPUP_ANCHOR CDlgPluginAction::MenuAnchor(const POINT* point) const {
  POPUP_ANCHOR anchor;
  anchor.byKey = point == nullptr;
  RECT rect{0, 0, 0, 0};
  if (ReadBoundRect(rect) && !IsFixed()) {
    // moved with the content: where the content stands in the window now
    POINT shift{0, 0};
    // A fixed button already stands in window coordinates; only content that scrolls is shifted.
    if (Site() && Site()->ContentToClient(&shift) == S_OK) OffsetRect(&rect, -shift.x, -shift.y);
  }
  anchor.button = rect;
  int key = 0;
  // The left soft key is checked first, so a button with both keys set opens from the left end.
  if (ReadInt(u"LeftSoftKey", key) && key != 0)
    anchor.side = POPUP_ANCHOR::LEFT_END;
  else if (ReadInt(u"RightSoftKey", key) && key != 0)
    anchor.side = POPUP_ANCHOR::RIGHT_END;
  else
    anchor.side = POPUP_ANCHOR::NEARER_END;
  return anchor;
}

HRESULT CDlgPluginAction::OnActivate(const POINT* point) {
  ++m_activations;
  if (!Site()) return S_OK;
  // A popup name takes precedence over a command, and the menu is anchored to this button.
  if (!m_popup.IsEmpty()) {
    CComPtr<IDialogObject> screen;
    if (Site()->QueryDialogObject(IID_IDialogObject, screen.OutVoid()) == S_OK && screen)
      OpenPopupMenu(Manager(), m_popup, screen.Get(), MenuAnchor(point));
    return S_OK;
  }
  if (m_command) {
    // the owning dialog object receives the command id
    CComPtr<IDialogObject> object;
    if (Site()->QueryDialogObject(IID_IDialogObject, object.OutVoid()) == S_OK && object) {
      DIALOG_OBJECT_INFO info;
      info.manager = Manager();
      info.site = Site();
      int id = -1;
      ReadInt(DataBagId(12), id);  // the entry's ID tells the buttons apart
      object->OnEvent(&info, m_command, id, nullptr);
    }
    return S_OK;
  }
  Site()->SendEvent(DIALOG_EVENT_COMMAND, 0, nullptr);
  return S_OK;
}

}  // namespace XmlLayouts
