// ActivateService, GetServiceHandle and DeregisterService: each asks the running service host
// by WM_COPYDATA. Without a service host they fail (0, null, FALSE).
#include <windows.h>

#include "ServiceHostProtocol.h"

// Exports keep default visibility and C names, so they can be found by name.
#define CORE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

LRESULT AskHost(ULONG_PTR request, const void* bytes, DWORD size) {
  HWND host = FindWindowW(kServiceHostClass, nullptr);
  if (host == nullptr) {
    // With no host window, the function sets ERROR_NOT_READY and returns 0.
    SetLastError(ERROR_NOT_READY);
    return 0;
  }
  COPYDATASTRUCT data{request, size, const_cast<void*>(bytes)};
  // The bytes reach the host through WM_COPYDATA, and SendMessageW returns the host's answer once
  // it has handled them.
  return SendMessageW(host, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

LRESULT AskHostText(ULONG_PTR request, LPCWSTR text) {
  // Null or empty text asks the host nothing and returns 0 without setting the last error.
  if (text == nullptr || text[0] == u'\0') return 0;
  // The size includes the terminator: "AB" is sent as 6 bytes.
  return AskHost(request, text, static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR)));
}

}  // namespace

// The service's handle, or 0.
CORE_EXPORT DWORD_PTR ActivateService(LPCWSTR prefix, DWORD_PTR /*context*/) {
  return static_cast<DWORD_PTR>(AskHostText(SERVICE_HOST_ACTIVATE, prefix));
}

CORE_EXPORT HANDLE GetServiceHandle(LPCWSTR deviceName, LPWSTR /*dllName*/, LPDWORD /*dllNameSize*/) {
  const DWORD handle = static_cast<DWORD>(AskHostText(SERVICE_HOST_GET_HANDLE, deviceName));
  // The host's answer is a 32-bit handle, and an answer of 0 becomes null.
  return handle != 0 ? reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(handle)) : nullptr;
}

CORE_EXPORT BOOL DeregisterService(HANDLE service) {
  if (service == nullptr) return FALSE;
  // The handle is narrowed back to the 32 bits the host gave out.
  const DWORD handle = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(service));
  return AskHost(SERVICE_HOST_DEREGISTER, &handle, sizeof handle) != 0 ? TRUE : FALSE;
}
