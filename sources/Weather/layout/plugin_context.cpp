/*
 * Serves one plugin's layout properties from its copied data bag. The typed getters check the out
 * pointer, read the named value and answer S_OK when it is found and E_FAIL when it is not. The
 * named getters call them with data-bag identifiers. The bound-rectangle, left-top and centre
 * getters then shift the result by the origin.
 */
#include "plugin_context.h"
#include "dialog_script.h"

#include "com/qor_exception.h"

namespace XmlLayouts {

namespace {

template <class T>
void Require(T* out) {
  // A null out pointer leaves the COM method as a thrown CQorException, not as a returned
  // E_INVALIDARG.
  if (out == nullptr) throw CQorException(E_INVALIDARG);
}

}  // namespace

HRESULT CPluginCtxImpl::GetInt(LPCWSTR name, int* value) {
  Require(value);
  return GetDataBagInt(m_bag, name, *value) ? S_OK : E_FAIL;
}

HRESULT CPluginCtxImpl::GetString(LPCWSTR name, BSTR* value) {
  Require(value);
  *value = nullptr;
  // The out BSTR was cleared first, so after E_FAIL or E_OUTOFMEMORY the caller holds null and has
  // nothing to free.
  CString text;
  if (!GetDataBagString(m_bag, name, text)) return E_FAIL;
  *value = SysAllocString(text);
  if (*value == nullptr) return E_OUTOFMEMORY;
  return S_OK;
}

HRESULT CPluginCtxImpl::GetPoint(LPCWSTR name, POINT* value) {
  Require(value);
  return GetDataBagPoint(m_bag, name, *value) ? S_OK : E_FAIL;
}

HRESULT CPluginCtxImpl::GetRect(LPCWSTR name, RECT* value) {
  Require(value);
  return GetDataBagRect(m_bag, name, *value) ? S_OK : E_FAIL;
}

HRESULT CPluginCtxImpl::GetFont(LPCWSTR name, HFONT* value) {
  Require(value);
  CSharedFont font;
  // An entry that is present but holds an empty font also answers E_FAIL.
  if (!GetDataBagFont(m_bag, name, font) || !font) return E_FAIL;
  *value = font->GetHandle();  // the bag keeps the font alive
  return S_OK;
}

// No collection is ever served: once the pointer has been checked, the answer is always E_FAIL.
HRESULT CPluginCtxImpl::GetCollection(LPCWSTR, void** value) {
  Require(value);
  return E_FAIL;
}

HRESULT CPluginCtxImpl::GetName(BSTR* value) { return GetString(DataBagId(LAYOUT_ID_NAME), value); }
HRESULT CPluginCtxImpl::GetClassName(BSTR* value) { return GetString(DataBagId(LAYOUT_ID_CLASS), value); }
HRESULT CPluginCtxImpl::GetId(int* value) { return GetInt(DataBagId(LAYOUT_ID_ID), value); }

HRESULT CPluginCtxImpl::GetBoundRect(RECT* value) {
  const HRESULT hr = GetRect(DataBagId(LAYOUT_ID_BOUND_RECT), value);
  // The origin is added only on S_OK. With origin (5,7), a bag rectangle {2,3,10,12} comes back as
  // {7,10,15,19}.
  if (hr == S_OK) OffsetRect(value, m_origin.x, m_origin.y);
  return hr;
}

HRESULT CPluginCtxImpl::GetLeftTop(POINT* value) {
  const HRESULT hr = GetPoint(DataBagId(LAYOUT_ID_LEFT_TOP), value);
  if (hr == S_OK) value->x += m_origin.x, value->y += m_origin.y;
  return hr;
}

HRESULT CPluginCtxImpl::GetCenter(POINT* value) {
  const HRESULT hr = GetPoint(DataBagId(LAYOUT_ID_CENTER), value);
  if (hr == S_OK) value->x += m_origin.x, value->y += m_origin.y;
  return hr;
}

HRESULT CPluginCtxImpl::GetSkinName(BSTR* value) { return GetString(DataBagId(LAYOUT_ID_SKIN), value); }

BOOL CPluginCtxImpl::IsBoldFontOff() {
  // bold starts at 1, so a missing entry counts as bold on. TRUE only when the entry exists and
  // equals 0.
  int bold = 1;
  return GetDataBagInt(m_bag, DataBagId(LAYOUT_ID_BOLD_FONT), bold) && bold == 0;
}

HRESULT CPluginCtxImpl::GetDefaultFont(HFONT* value) { return GetFont(DataBagId(LAYOUT_ID_FONT), value); }
HRESULT CPluginCtxImpl::GetBoldFont(HFONT* value) { return GetFont(DataBagId(LAYOUT_ID_FONT_BOLD), value); }
HRESULT CPluginCtxImpl::GetRegularFont(HFONT* value) { return GetFont(DataBagId(LAYOUT_ID_FONT_NORMAL), value); }
HRESULT CPluginCtxImpl::GetFontColor(int* value) { return GetInt(DataBagId(LAYOUT_ID_FONT_COLOR), value); }

}  // namespace XmlLayouts
