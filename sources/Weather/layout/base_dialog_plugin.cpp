/*
 * Gives plugins their common behaviour. Init keeps the manager, the site and the host window.
 * LoadProperties keeps the context, reads "Position", loads the skin when its name changes and
 * reads the attributes. The Read helpers return false until a context is set. Paint and Layout
 * forward to the overridable slots inside GuardPlugin, so exceptions become HRESULTs. Paint also
 * exposes its paint record through CurrentPaint only while the slot runs. StepSoftKey turns the
 * soft-key events into button steps.
 */
#include "base_dialog_plugin.h"
#include "factories.h"

#include "com/qor_exception.h"

namespace XmlLayouts {

CBaseDialogPlugin::~CBaseDialogPlugin() = default;

// Offers no further interface and clears the out pointer.
HRESULT CBaseDialogPlugin::GetInterface(REFIID, void** out) {
  if (out) *out = nullptr;
  return S_FALSE;
}

HRESULT CBaseDialogPlugin::Init(IDialogManager* manager, IDialogSite* site) {
  // Null arguments throw instead of returning an error, since no guard wraps Init.
  if (!manager || !site) throw CQorException(E_INVALIDARG);
  if (!(m_manager == manager)) m_manager = manager;
  if (!(m_site == site)) m_site = site;
  HWND window = nullptr;
  // The window is kept only when the manager reports one; otherwise the previous handle stays.
  if (m_manager->GetWindow(&window) == S_OK) m_window = window;
  return S_OK;
}

HRESULT CBaseDialogPlugin::LoadProperties(IDialogPluginCtx* context) {
  if (!context) throw CQorException(E_INVALIDARG);
  // The context is stored before the guarded part, so it stays even when loading fails.
  m_context = context;
  return GuardPlugin([&]() -> HRESULT {
    int position = 0;
    m_fixed = context->GetInt(u"Position", &position) == S_OK && position != 0;
    CBstr skin;
    context->GetSkinName(skin.Out());
    // The skin loads only when the name changed. The new name is stored before LoadSkin, so a
    // later call with the same name does not load it again. A failed load skips ReadAttributes.
    if (m_skinName != skin.Text()) {
      m_skinName = skin.Text();
      const HRESULT hr = LoadSkin();
      if (FAILED(hr)) return hr;
    }
    return ReadAttributes();
  });
}

HRESULT CBaseDialogPlugin::Paint(const DIALOG_PAINT* paint) {
  if (!paint) return E_INVALIDARG;
  // Set only for the duration of the slot call, so CurrentPaint is null outside a paint.
  m_paint = paint;
  const HRESULT hr = GuardPlugin([&] { return Paint(paint->dc, paint->bits, paint->mode); });
  m_paint = nullptr;
  return hr;
}

HRESULT CBaseDialogPlugin::GetSelectionType(int, int* type) {
  if (!type) throw CQorException(E_INVALIDARG);
  *type = m_selectionType;
  return S_OK;
}

HRESULT CBaseDialogPlugin::GetRect(int, int, RECT* rect, void** imageBits, HDC* imageDc) {
  if (imageBits) *imageBits = nullptr;
  if (imageDc) *imageDc = nullptr;
  // The image out-values are cleared first, and without a context or bound rectangle the call
  // fails.
  if (!rect || !m_context) return E_FAIL;
  if (m_context->GetBoundRect(rect) != S_OK) return E_FAIL;
  if (m_fixed && m_site) {
    // fixed to the window: where the content stands under it now (scroll minus origin)
    POINT shift{0, 0};
    // Fixed plugins are hit where they are drawn, shifted by the site's content-to-client offset.
    if (m_site->ContentToClient(&shift) == S_OK) OffsetRect(rect, shift.x, shift.y);
  }
  return S_OK;
}

bool CBaseDialogPlugin::GetPaintRect(const DIALOG_PAINT& paint, RECT& rect) const {
  if (!ReadBoundRect(rect)) return false;
  // For example, a bound top of 100 with origin.y 20 and scroll.y 50 is drawn at top 70; fixed
  // plugins keep 100.
  if (!m_fixed) OffsetRect(&rect, paint.origin.x - paint.scroll.x, paint.origin.y - paint.scroll.y);
  return true;
}

HRESULT CBaseDialogPlugin::GetExtraSize(HDC, SIZE*) { return S_FALSE; }
HRESULT CBaseDialogPlugin::OnSelect(int, const POINT*, const RECT*) { return S_OK; }

HRESULT CBaseDialogPlugin::OnKey(int, BOOL* handled) {
  if (!handled) throw CQorException(E_INVALIDARG);
  *handled = FALSE;
  return S_OK;
}

HRESULT CBaseDialogPlugin::OnClick(const POINT*, int) { return S_OK; }
HRESULT CBaseDialogPlugin::OnActivate(const POINT*) { return S_OK; }
HRESULT CBaseDialogPlugin::Layout(DIALOG_LAYOUT*, HDC) {
  return GuardPlugin([&]() -> HRESULT {
    // Attributes are read before OnLayout so the layout sees fresh values; a failed read skips
    // OnLayout.
    if (m_readAttributesOnLayout) {
      const HRESULT hr = ReadAttributes();
      if (FAILED(hr)) return hr;
    }
    return OnLayout();
  });
}
HRESULT CBaseDialogPlugin::OnEvent(int, LPARAM, void*) { return S_FALSE; }
HRESULT CBaseDialogPlugin::Paint(HDC, void*, int) { return S_OK; }
HRESULT CBaseDialogPlugin::OnLayout() { return S_OK; }
HRESULT CBaseDialogPlugin::LoadSkin() { return S_OK; }
HRESULT CBaseDialogPlugin::ReadAttributes() { return S_OK; }

CRefPtr<UniformSkin::CSkin> CBaseDialogPlugin::GetSkin() const { return GetSkinByName(m_skinName); }

bool CBaseDialogPlugin::ReadInt(LPCWSTR name, int& value) const {
  // A missing context and any result other than S_OK both count as missing.
  return m_context && m_context->GetInt(name, &value) == S_OK;
}

bool CBaseDialogPlugin::ReadString(LPCWSTR name, CString& value) const {
  if (!m_context) return false;
  CBstr text;
  if (m_context->GetString(name, text.Out()) != S_OK) return false;
  value = text.Text();
  return true;
}

bool CBaseDialogPlugin::ReadPoint(LPCWSTR name, POINT& value) const {
  return m_context && m_context->GetPoint(name, &value) == S_OK;
}

bool CBaseDialogPlugin::ReadRect(LPCWSTR name, RECT& value) const {
  return m_context && m_context->GetRect(name, &value) == S_OK;
}

bool CBaseDialogPlugin::ReadBoundRect(RECT& rect) const {
  return m_context && m_context->GetBoundRect(&rect) == S_OK;
}

void CBaseDialogPlugin::Repaint(bool update) {
  // A null rectangle invalidates the whole plugin in the manager.
  if (m_manager) m_manager->InvalidatePlugin(this, update, nullptr);
}

CBaseDialogPlugin::SoftKeyStep CBaseDialogPlugin::StepSoftKey(int code, bool& pressed) const {
  // Depends on the event codes running from LEFT_SOFT_DOWN to RIGHT_SOFT_UP, with every left code
  // at or below LEFT_SOFT_UP.
  if (code < DIALOG_EVENT_LEFT_SOFT_DOWN || code > DIALOG_EVENT_RIGHT_SOFT_UP) return SoftKeyStep::None;
  const bool left = code <= DIALOG_EVENT_LEFT_SOFT_UP;
  const bool down = code == DIALOG_EVENT_LEFT_SOFT_DOWN || code == DIALOG_EVENT_RIGHT_SOFT_DOWN;
  int key = 0;
  if (ReadInt(left ? u"LeftSoftKey" : u"RightSoftKey", key) && key != 0) {
    if (down) {
      pressed = true;
      return SoftKeyStep::Pressed;
    }
    // A release with no earlier press of this button does nothing.
    if (!pressed) return SoftKeyStep::None;
    pressed = false;
    return SoftKeyStep::Act;
  }
  // For an unbound key, only a release that finds a leftover mark clears it, and it reports
  // Dropped.
  if (down || !pressed) return SoftKeyStep::None;
  pressed = false;
  return SoftKeyStep::Dropped;
}

}  // namespace XmlLayouts
