// CControlValues: a dialog's named control values, kept as text. Integers are stored as their
// unsigned decimal text, and an id stands for the name that is its decimal text. Names are
// compared with case.
#pragma once

#include "IControlValues.h"

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"

#include <string>
#include <unordered_map>

namespace XmlLayouts {

class CControlValues : public CComRefCount<CComQueryInterface<IControlValues, IID_IControlValues>> {
 public:
  STDMETHOD(GetIntById)(UINT id, UINT* value) override;
  STDMETHOD(GetString)(LPCWSTR name, BSTR* value) override;
  STDMETHOD(GetInt)(LPCWSTR name, UINT* value) override;
  STDMETHOD(SetIntById)(UINT id, UINT value) override;
  STDMETHOD(SetString)(LPCWSTR name, LPCWSTR value) override;
  STDMETHOD(SetInt)(LPCWSTR name, UINT value) override;

 private:
  struct KeyHash {
    size_t operator()(const std::u16string& key) const;
  };
  std::unordered_map<std::u16string, std::u16string, KeyHash> m_values;
};

}  // namespace XmlLayouts
