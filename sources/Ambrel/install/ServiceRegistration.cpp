/*
 * Registers the library as a device service and starts or stops it. RegisterWeatherService writes
 * the service's values under kServiceKey and then activates it. DeregisterWeatherService builds
 * the device name from the prefix and passes the handle found for that name to the host's
 * deregistration. Both host calls are looked up at run time in coredll.dll, and each function
 * gives 0 or FALSE when that library or function is missing.
 */
#include "install/ServiceRegistration.h"

#include <windows.h>

namespace qor::ambrel {

namespace {

// These shapes must match the host's exports, since the pointers are called after only a cast.
typedef DWORD_PTR (*ActivateServiceFn)(LPCWSTR prefix, DWORD_PTR context);
typedef HANDLE (*GetServiceHandleFn)(LPCWSTR deviceName, LPWSTR dllName, LPDWORD dllNameSize);
typedef BOOL (*DeregisterServiceFn)(HANDLE service);

constexpr LPCWSTR kDisplayName = u"Qor Shared Weather Service";
constexpr size_t kMaxShortPrefix = 4;

// The size is in bytes and counts the terminator: "QSW" gives (3 + 1) * 2 = 8.
void WriteText(HKEY key, LPCWSTR name, LPCWSTR text) {
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR)));
}

void WriteDword(HKEY key, LPCWSTR name, DWORD value) {
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

}  // namespace

void RegisterWeatherService() {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kServiceKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) ==
      ERROR_SUCCESS) {
    WriteText(key, u"Dll", u"Ambrel.dll");
    WriteText(key, u"Prefix", kServicePrefix);
    WriteDword(key, u"UnsignedService", 1);
    WriteDword(key, u"Order", 8);
    WriteDword(key, u"Keep", 1);
    WriteDword(key, u"Index", 0);
    WriteDword(key, u"Context", 0);
    WriteText(key, u"DisplayName", kDisplayName);
    WriteText(key, u"Description", kDisplayName);
    RegCloseKey(key);
  }
  // Activation is attempted even when the key could not be created.
  ActivateWeatherService(kServicePrefix);
}

DWORD_PTR ActivateWeatherService(LPCWSTR prefix) {
  HMODULE core = LoadLibraryW(u"coredll.dll");
  if (core == nullptr) return 0;
  auto activate = reinterpret_cast<ActivateServiceFn>(GetProcAddressW(core, u"ActivateService"));
  if (activate == nullptr) {
    FreeLibrary(core);
    return 0;
  }
  // The library stays loaded: the host may call back into it while the service runs.
  return activate(prefix, 0);
}

BOOL DeregisterWeatherService(LPCWSTR prefix) {
  if (prefix == nullptr) return FALSE;
  // "QSW" has three characters, so it passes this check.
  if (wcslen(prefix) > kMaxShortPrefix) {
    // A device name is a prefix of three letters and an index; there is no service to find, and
    // the device says so to whoever is at it.
    for (int i = 0; i < 3; ++i) {
      MessageBeep(0);
      Sleep(300);
    }
    return FALSE;
  }
  WCHAR deviceName[16];
  // "QSW" becomes "QSW0:"; the buffer of 16 holds any prefix that passes the length check.
  swprintf(deviceName, 16, u"%s0:", prefix);
  HMODULE core = LoadLibraryW(u"coredll.dll");
  if (core == nullptr) return FALSE;
  auto deregister = reinterpret_cast<DeregisterServiceFn>(GetProcAddressW(core, u"DeregisterService"));
  auto getHandle = reinterpret_cast<GetServiceHandleFn>(GetProcAddressW(core, u"GetServiceHandle"));
  if (deregister == nullptr || getHandle == nullptr) {
    FreeLibrary(core);
    return FALSE;
  }
  // The DLL name is not asked for, so both its buffer and its size are null.
  return deregister(getHandle(deviceName, nullptr, nullptr));
}

}  // namespace qor::ambrel
