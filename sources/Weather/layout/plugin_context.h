// CPluginCtxImpl: one plugin's properties from its layout entry, and the origin that the layout
// pass gives it (added to its bound rectangle, left-top and centre).
#pragma once

#include "IDialogPluginCtx.h"
#include "data_bag.h"

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"

namespace XmlLayouts {

class CPluginCtxImpl : public CComRefCount<CComQueryInterface<IDialogPluginCtx, IID_IDialogPluginCtx>> {
 public:
  explicit CPluginCtxImpl(const CDataBag& bag) : m_bag(bag) {}

  // Every getter throws CQorException E_INVALIDARG for a null out pointer and answers E_FAIL
  // for a missing value. Names may be data-bag identifiers (DataBagId).
  STDMETHOD(GetInt)(LPCWSTR name, int* value) override;
  STDMETHOD(GetString)(LPCWSTR name, BSTR* value) override;
  STDMETHOD(GetPoint)(LPCWSTR name, POINT* value) override;
  STDMETHOD(GetRect)(LPCWSTR name, RECT* value) override;
  STDMETHOD(GetFont)(LPCWSTR name, HFONT* value) override;
  STDMETHOD(GetCollection)(LPCWSTR name, void** value) override;
  STDMETHOD(GetName)(BSTR* value) override;
  STDMETHOD(GetClassName)(BSTR* value) override;
  STDMETHOD(GetId)(int* value) override;
  STDMETHOD(GetBoundRect)(RECT* value) override;
  STDMETHOD(GetLeftTop)(POINT* value) override;
  STDMETHOD(GetCenter)(POINT* value) override;
  STDMETHOD(GetSkinName)(BSTR* value) override;
  STDMETHOD_(BOOL, IsBoldFontOff)() override;
  STDMETHOD(GetDefaultFont)(HFONT* value) override;
  STDMETHOD(GetBoldFont)(HFONT* value) override;
  STDMETHOD(GetRegularFont)(HFONT* value) override;
  STDMETHOD(GetFontColor)(int* value) override;

  void SetOrigin(POINT origin) { m_origin = origin; }
  POINT GetOrigin() const { return m_origin; }
  const CDataBag& GetBag() const { return m_bag; }

 private:
  CDataBag m_bag;
  POINT m_origin{0, 0};
};

}  // namespace XmlLayouts
