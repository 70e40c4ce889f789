// A plugin's view of its layout entry: its typed properties and the reserved entry values.
#pragma once

#include <windows.h>

// {2DCEBE76-0A84-406B-8A97-804B9B40D3B7}
DEFINE_GUID(IID_IDialogPluginCtx, 0x2DCEBE76, 0x0A84, 0x406B, 0x8A, 0x97, 0x80, 0x4B, 0x9B, 0x40,
            0xD3, 0xB7);

// The trailing numbers are vtable slots: slots 0 to 2 belong to IUnknown, and declaration order
// fixes the rest, so inserting or reordering methods moves every later slot.
struct IDialogPluginCtx : public IUnknown {
  STDMETHOD(GetInt)(LPCWSTR name, int* value) = 0;             // 3
  STDMETHOD(GetString)(LPCWSTR name, BSTR* value) = 0;         // 4
  STDMETHOD(GetPoint)(LPCWSTR name, POINT* value) = 0;         // 5
  STDMETHOD(GetRect)(LPCWSTR name, RECT* value) = 0;           // 6
  STDMETHOD(GetFont)(LPCWSTR name, HFONT* value) = 0;          // 7
  // The collection comes back untyped, so the caller must know what kind the named property holds.
  STDMETHOD(GetCollection)(LPCWSTR name, void** value) = 0;    // 8
  STDMETHOD(GetName)(BSTR* value) = 0;                         // 9
  STDMETHOD(GetClassName)(BSTR* value) = 0;                    // 10
  STDMETHOD(GetId)(int* value) = 0;                            // 11
  STDMETHOD(GetBoundRect)(RECT* value) = 0;                    // 12
  STDMETHOD(GetLeftTop)(POINT* value) = 0;                     // 13
  STDMETHOD(GetCenter)(POINT* value) = 0;                      // 14
  STDMETHOD(GetSkinName)(BSTR* value) = 0;                     // 15
  // Returns the BOOL itself rather than an HRESULT, so callers test the value and not SUCCEEDED.
  STDMETHOD_(BOOL, IsBoldFontOff)() = 0;                       // 16
  STDMETHOD(GetDefaultFont)(HFONT* value) = 0;                 // 17
  STDMETHOD(GetBoldFont)(HFONT* value) = 0;                    // 18
  STDMETHOD(GetRegularFont)(HFONT* value) = 0;                 // 19
  STDMETHOD(GetFontColor)(int* value) = 0;                     // 20
  // Declared after every method, so adding it leaves the numbered slots before it where they are.
  virtual ~IDialogPluginCtx() = default;                       // 21
};
