// Finding and loading a shared component library named in the registry.
#pragma once

#include <win/types.h>

// HKEY_LOCAL_MACHINE key under which each component has a subkey with its "DLL" path.
#define QOR_COMPONENTS_KEY u"Software\\Qor Software House\\Shared\\Components"

// Loads the library named by the component's "DLL" value. E_INVALIDARG for a null or empty
// name or an empty or missing path; the HRESULT of the load's last error when it fails.
HRESULT LoadComponentLibrary(LPCWSTR name, HMODULE* module);

// The failure of a call that set the last error; never S_OK, so a failed call whose error
// was left at 0 still reads as a failure.
HRESULT HResultFromLastError();
