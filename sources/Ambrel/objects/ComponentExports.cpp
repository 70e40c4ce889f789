// What the library tells about itself, and its installation entries.
#include "objects/Exports.h"

namespace {
constexpr INT32 kComponentVersion = 1926;
constexpr WCHAR kComponentName[] = u"Ambrel";
}  // namespace

INT32 GetComponentVersion() { return kComponentVersion; }

LPCWSTR GetComponentName() { return kComponentName; }

HRESULT InstallComponent(LPCWSTR folder) {
  if (folder == nullptr || folder[0] == u'\0') return E_INVALIDARG;
  // Placing the programs, registering the built-in source and the device service come with
  // the installation itself.
  return E_NOTIMPL;
}

INT32 UninstallComponent(INT32 /*keepSources*/) { return 0; }

// Nothing to delete: the library's files are removed by whoever installed them.
INT32 DeleteComponentFiles() { return 0; }
