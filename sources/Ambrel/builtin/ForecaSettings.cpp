#include "builtin/ForecaSettings.h"

#include "servicestore/store_keys.h"

#include <win/registry.h>

namespace qor::ambrel {
namespace {

constexpr LPCWSTR kDefaultHosts[] = {
    u"mirror1.forecast.qorsoftware.com",
    u"mirror2.forecast.qorsoftware.com",
    u"mirror3.forecast.qorsoftware.com",
    u"mirror4.forecast.qorsoftware.com",
};

CString MirrorFormat(const CString& host) {
  CString format(u"http://");
  format += host;
  format += kForecaMirrorPath;
  return format;
}

// The hosts of the setting, or none when it is missing, of another type or empty.
std::vector<CString> ReadHosts() {
  std::vector<CString> hosts;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return hosts;
  DWORD type = 0;
  DWORD bytes = 0;
  if (RegQueryValueExW(key, kForecaServersValue, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
      type == REG_MULTI_SZ && bytes >= sizeof(WCHAR)) {
    std::vector<WCHAR> text(bytes / sizeof(WCHAR) + 2, 0);
    if (RegQueryValueExW(key, kForecaServersValue, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) ==
        ERROR_SUCCESS) {
      // The strings end at an empty one; the two extra zeros end a value stored without its
      // final terminator.
      const size_t units = bytes / sizeof(WCHAR);
      for (size_t at = 0; at < units && text[at] != 0;) {
        CString host(text.data() + at);
        at += static_cast<size_t>(host.GetLength()) + 1;
        host.Trim();
        if (!host.IsEmpty()) hosts.push_back(host);
      }
    }
  }
  RegCloseKey(key);
  return hosts;
}

}  // namespace

std::vector<CString> LoadForecaMirrors() {
  std::vector<CString> hosts = ReadHosts();
  if (hosts.empty()) hosts.assign(std::begin(kDefaultHosts), std::end(kDefaultHosts));
  std::vector<CString> mirrors;
  for (const CString& host : hosts) mirrors.push_back(MirrorFormat(host));
  return mirrors;
}

}  // namespace qor::ambrel
