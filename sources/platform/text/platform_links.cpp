// Calls into areas that are built on top of this one (the kernel's last error, the modules'
// string tables). This area cannot link them, since they link it; the references are weak and
// resolve when the area is loaded in the process, as it is in every program of the device.
#include <win/kernel.h>
#include <win/modules.h>

#include "text_internal.h"

void SetLastError(DWORD error) __attribute__((weak));
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) __attribute__((weak));

namespace qor::text {

void ReportError(DWORD error) noexcept {
  if (&SetLastError) SetLastError(error);
}

int LoadStringFromModule(HINSTANCE instance, UINT id, LPWSTR buffer, int size) {
  if (!&LoadStringW) return 0;
  return LoadStringW(instance, id, buffer, size);
}

}  // namespace qor::text
