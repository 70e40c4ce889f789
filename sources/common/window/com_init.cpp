/*
 * Starts COM once for the process and makes GUID strings.
 */
#include "window/com_init.h"

#include <win/com.h>

#include <cstdlib>
#include <mutex>

namespace {

void UninitializeAtExit() { CoUninitialize(); }

}  // namespace

void InitCom() {
  static std::once_flag once;
  // call_once keeps concurrent first callers from initialising twice or registering the exit hook
  // twice.
  std::call_once(once, [] {
    CoInitializeEx(nullptr, 0);
    std::atexit(UninitializeAtExit);
  });
}

CString CreateGuidString() {
  GUID guid{};
  if (FAILED(CoCreateGuid(&guid))) return CString();
  // 100 characters is well above the 39 a braced GUID needs with its terminator.
  WCHAR buffer[100] = {};
  if (StringFromGUID2(guid, buffer, 100) == 0) return CString();
  return CString(buffer);
}
