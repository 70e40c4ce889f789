// What the library tells about itself.
#include "objects/Exports.h"

namespace {
constexpr INT32 kComponentVersion = 1926;
constexpr WCHAR kComponentName[] = u"Ambrel";
}  // namespace

INT32 GetComponentVersion() { return kComponentVersion; }

LPCWSTR GetComponentName() { return kComponentName; }

// InstallComponent, UninstallComponent and DeleteComponentFiles live with the installation.
