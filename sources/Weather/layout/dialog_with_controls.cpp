/*
 * Answers the dialog runtime with neutral defaults that derived dialog objects override: most
 * calls return S_FALSE, the selection type is 1, and the data-source getters have no values.
 * QueryService hands out the control values and this object's own data source, each with a
 * reference added. OnEvent calls the close listener on DIALOG_EVENT_CLOSED, then passes every
 * event to the input-panel rule and returns its result.
 */
#include "dialog_with_controls.h"
#include "input_panel.h"

namespace XmlLayouts {

// This object holds one reference to the values, added here and released in the destructor.
// Callers of QueryService hold references of their own.
CDialogWithControls::CDialogWithControls() : m_values(new CControlValues) { m_values->AddRef(); }
CDialogWithControls::~CDialogWithControls() { m_values->Release(); }

HRESULT CDialogWithControls::QueryService(REFIID iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (qor::com::SameIid(iid, IID_IControlValues)) {
    IControlValues* values = m_values;
    values->AddRef();
    *out = values;
    return S_OK;
  }
  if (qor::com::SameIid(iid, IID_IDialogDataSource)) {
    IDialogDataSource* source = this;
    source->AddRef();
    *out = source;
    return S_OK;
  }
  // An unknown service answers S_FALSE rather than E_NOINTERFACE, with *out null.
  return S_FALSE;
}

HRESULT CDialogWithControls::PaintPlugin(const DIALOG_OBJECT_INFO* info, const DIALOG_PAINT* paint) {
  if (!paint) return E_INVALIDARG;
  // PaintControl gets the mode, the DC and the content origin as x and y. The record's scroll,
  // clip and bounds are not passed on.
  return PaintControl(info, paint->mode, paint->dc, paint->origin.x, paint->origin.y);
}

HRESULT CDialogWithControls::GetSelectionType(const DIALOG_OBJECT_INFO*, int, int* type) {
  if (!type) return E_INVALIDARG;
  *type = 1;
  return S_OK;
}

HRESULT CDialogWithControls::GetExtraSize(const DIALOG_OBJECT_INFO*, HDC, SIZE*) { return S_FALSE; }

HRESULT CDialogWithControls::OnLayout(const DIALOG_OBJECT_INFO* info, int phase, DIALOG_LAYOUT*) {
  return OnLayoutPhase(info, phase);
}

HRESULT CDialogWithControls::OnClick(const DIALOG_OBJECT_INFO*, const POINT*, BOOL*, int) { return S_FALSE; }
HRESULT CDialogWithControls::OnActivate(const DIALOG_OBJECT_INFO*, const POINT*) { return S_FALSE; }

HRESULT CDialogWithControls::OnEvent(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void*) {
  if (code == DIALOG_EVENT_CLOSED && m_closeListener) m_closeListener();
  // A null info reaches the input-panel rule as a null manager.
  return UpdateInputPanelForControl(info ? info->manager : nullptr, code, parameter);
}

HRESULT CDialogWithControls::PaintControl(const DIALOG_OBJECT_INFO*, int, HDC, int, int) { return S_FALSE; }
HRESULT CDialogWithControls::OnLayoutPhase(const DIALOG_OBJECT_INFO*, int) { return S_FALSE; }

HRESULT CDialogWithControls::GetInt(LPCWSTR, int*) { return S_FALSE; }
HRESULT CDialogWithControls::GetString(LPCWSTR, BSTR* value) {
  // The out string is cleared so that a caller may free it in every case.
  if (value) *value = nullptr;
  return S_FALSE;
}
HRESULT CDialogWithControls::GetPoint(LPCWSTR, POINT*) { return S_FALSE; }
HRESULT CDialogWithControls::GetRect(LPCWSTR, RECT*) { return S_FALSE; }
HRESULT CDialogWithControls::GetFont(LPCWSTR, HFONT*) { return S_FALSE; }
HRESULT CDialogWithControls::Check(DWORD) { return S_FALSE; }

}  // namespace XmlLayouts
