// Named control values of a dialog, kept as text; an id stands for its decimal name.
#pragma once

#include <windows.h>

// {EB842CE6-9024-4898-A8A8-7FA10C47B55C}
DEFINE_GUID(IID_IControlValues, 0xEB842CE6, 0x9024, 0x4898, 0xA8, 0xA8, 0x7F, 0xA1, 0x0C, 0x47, 0xB5,
            0x5C);

struct IControlValues : public IUnknown {
  STDMETHOD(GetIntById)(UINT id, UINT* value) = 0;          // 3
  STDMETHOD(GetString)(LPCWSTR name, BSTR* value) = 0;      // 4
  STDMETHOD(GetInt)(LPCWSTR name, UINT* value) = 0;         // 5
  STDMETHOD(SetIntById)(UINT id, UINT value) = 0;           // 6
  STDMETHOD(SetString)(LPCWSTR name, LPCWSTR value) = 0;    // 7
  STDMETHOD(SetInt)(LPCWSTR name, UINT value) = 0;          // 8
  virtual ~IControlValues() = default;                      // 9
};
