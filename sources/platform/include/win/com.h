// COM basics of the device: IUnknown, GUIDs and their text, per-thread initialisation and BSTR.
//
// Interfaces are plain abstract classes whose virtual functions stand in the slot order of
// their definition. IUnknown has no virtual destructor (its three slots are the only ones); its
// destructor is protected so that nobody deletes an object through an interface pointer.
#pragma once

#include <win/types.h>

// ---- IUnknown --------------------------------------------------------------------------------
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;  // slot 0
  virtual ULONG AddRef() = 0;                                     // slot 1
  virtual ULONG Release() = 0;                                    // slot 2

 protected:
  ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

// DEFINE_GUID(name, 0x12345678, 0x1234, 0x1234, 0x12, 0x34, ...) defines a constant GUID.
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

// {00000000-0000-0000-C000-000000000046}
DEFINE_GUID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

// ---- GUIDs -----------------------------------------------------------------------------------
// A random (version 4) GUID from the kernel's random source. E_FAIL when none could be read,
// E_INVALIDARG for a null pointer.
HRESULT CoCreateGuid(GUID* guid);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case hex: 38 characters and the
// terminator. Returns 39, or 0 (buffer untouched) when fewer than 39 characters fit.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int maxChars);

// ---- initialisation --------------------------------------------------------------------------
#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_DISABLE_OLE1DDE 0x4
#define COINIT_SPEED_OVER_MEMORY 0x8

// Counted per thread: the first call on a thread gives S_OK, each further one S_FALSE; every
// successful call is matched by one CoUninitialize.
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

// ---- BSTR ------------------------------------------------------------------------------------
// A BSTR points at its characters; the 4 bytes before them hold the length in bytes, and a
// terminating zero character follows them. A null BSTR is the empty string (length 0).
BSTR SysAllocString(LPCOLESTR text);                   // null text gives null
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);   // null text: room for length, zeroed
BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);  // length in bytes; null bytes: zeroed
// Replace *target with a new copy; FALSE (target unchanged) when memory is exhausted.
BOOL SysReAllocString(BSTR* target, LPCOLESTR text);
BOOL SysReAllocStringLen(BSTR* target, LPCOLESTR text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);      // characters
UINT SysStringByteLen(BSTR text);  // bytes
