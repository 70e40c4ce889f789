// Named typed values of a dialog, asked for by layout rules and plugins.
#pragma once

#include <windows.h>

// {1A48B65D-1D9A-45A6-9AE5-2C0E52D6DEA2}
DEFINE_GUID(IID_IDialogDataSource, 0x1A48B65D, 0x1D9A, 0x45A6, 0x9A, 0xE5, 0x2C, 0x0E, 0x52, 0xD6,
            0xDE, 0xA2);

struct IDialogDataSource : public IUnknown {
  STDMETHOD(GetInt)(LPCWSTR name, int* value) = 0;        // slot 3
  STDMETHOD(GetString)(LPCWSTR name, BSTR* value) = 0;    // slot 4
  STDMETHOD(GetPoint)(LPCWSTR name, POINT* value) = 0;    // slot 5
  STDMETHOD(GetRect)(LPCWSTR name, RECT* value) = 0;      // slot 6
  STDMETHOD(GetFont)(LPCWSTR name, HFONT* value) = 0;     // slot 7
  STDMETHOD(Check)(DWORD flag) = 0;                       // slot 8
  virtual ~IDialogDataSource() = default;                 // slot 9
};
