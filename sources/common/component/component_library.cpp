/*
 * Looks up a component's library path in its registry subkey and loads it, and turns the thread's
 * last error into an HRESULT when a call fails.
 */
#include "component/component_library.h"

#include "registry/vo_registry.h"

#include <win/kernel.h>
#include <win/modules.h>

HRESULT HResultFromLastError() {
  const DWORD error = GetLastError();
  if (error == 0) return E_FAIL;
  // Keeps only the low 16 bits of the code under the Win32 facility, as HRESULT_FROM_WIN32 does:
  // error 2 gives 0x80070002.
  return static_cast<HRESULT>(0x80070000u | (error & 0xFFFFu));
}

HRESULT LoadComponentLibrary(LPCWSTR name, HMODULE* module) {
  if (module) *module = nullptr;
  if (name == nullptr || name[0] == 0 || module == nullptr) return E_INVALIDARG;
  CString path;
  {
    CVORegistry key(HKEY_LOCAL_MACHINE, CString(QOR_COMPONENTS_KEY u"\\") + name, FALSE, FALSE);
    if (key.GetKey()) path = key.GetString(u"DLL", u"");
  }
  if (path.IsEmpty()) return E_INVALIDARG;
  HMODULE loaded = LoadLibraryW(path);
  if (loaded == nullptr) return HResultFromLastError();
  *module = loaded;
  return S_OK;
}
