/*
 * Keeps the running services in a list guarded by m_lock. Each start loads the library, resolves
 * <prefix>_Init and <prefix>_Deinit, and keeps the module only when Init returns a nonzero
 * context. Handles count up from 1 and are not reused, and 0 means failure. Other programs'
 * WM_COPYDATA requests arrive through the hidden window and go to Activate, HandleOf or
 * Deregister. The destructor stops the window before StopAll, so requests stop arriving before
 * libraries are unloaded.
 */
#include "ServiceHost.h"

#include <win/text.h>
#include <win/window.h>

#include "ServiceHostProtocol.h"
#include "ServiceRegistry.h"

#include <cstring>

namespace {

// Compares the whole strings ignoring case, not just a leading part.
bool SamePrefix(const std::u16string& a, const std::u16string& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

std::u16string TextOf(const COPYDATASTRUCT* data) {
  // Input shorter than one unit gives an empty string; an odd trailing byte is dropped by the
  // division.
  if (data->lpData == nullptr || data->cbData < sizeof(WCHAR)) return std::u16string();
  std::u16string text(data->cbData / sizeof(WCHAR), u'\0');
  std::memcpy(text.data(), data->lpData, text.size() * sizeof(WCHAR));
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

// "QSW0:" names the service of prefix "QSW" (index 0).
std::u16string PrefixOfDeviceName(const std::u16string& name) {
  size_t end = 0;
  while (end < name.size() && !(name[end] >= u'0' && name[end] <= u'9') && name[end] != u':') ++end;
  return name.substr(0, end);
}

FARPROC Entry(HMODULE module, const std::u16string& prefix, const char16_t* suffix) {
  const std::u16string name = prefix + suffix;
  return GetProcAddressW(module, name.c_str());
}

}  // namespace

CServiceHost::~CServiceHost() {
  m_window.Stop();
  StopAll();
}

bool CServiceHost::Open() {
  if (FindWindowW(kServiceHostClass, nullptr) != nullptr) return false;
  m_window.SetCopyDataCallback(&CServiceHost::OnCopyData, this);
  return m_window.Create(kServiceHostClass) != FALSE;
}

void CServiceHost::StartRegistered() {
  // The lock is held across the whole pass, which StartLocked requires, so a concurrent Activate
  // cannot start the same prefix twice.
  std::lock_guard<std::mutex> lock(m_lock);
  for (const SERVICE_ENTRY& entry : ReadRegisteredServices()) {
    bool running = false;
    // Running prefixes are skipped, so a prefix registered twice starts once.
    for (const RUNNING_SERVICE& service : m_running) running = running || SamePrefix(service.prefix, entry.prefix);
    if (!running) StartLocked(entry.prefix, entry.dll, entry.context);
  }
}

DWORD CServiceHost::StartLocked(const std::u16string& prefix, const std::u16string& dll, DWORD context) {
  HMODULE module = LoadLibraryW(dll.c_str());
  if (module == nullptr) return 0;
  auto init = reinterpret_cast<InitFn>(Entry(module, prefix, u"_Init"));
  auto deinit = reinterpret_cast<DeinitFn>(Entry(module, prefix, u"_Deinit"));
  // Both entry points are required; otherwise the library is freed and nothing is recorded.
  if (init == nullptr || deinit == nullptr) {
    FreeLibrary(module);
    return 0;
  }
  const DWORD_PTR deviceContext = init(context);
  // Init returning 0 means the service did not start, so Deinit is never called for it.
  if (deviceContext == 0) {
    FreeLibrary(module);
    return 0;
  }
  // The first handle is 1, keeping 0 free for failure.
  const DWORD handle = m_nextHandle++;
  m_running.push_back(RUNNING_SERVICE{handle, prefix, module, deinit, deviceContext});
  return handle;
}

void CServiceHost::Stop(const RUNNING_SERVICE& service) {
  service.deinit(service.deviceContext);
  FreeLibrary(service.module);
}

DWORD CServiceHost::Activate(const std::u16string& prefix) {
  std::lock_guard<std::mutex> lock(m_lock);
  // Running services are checked first, so repeated activations return the same handle.
  for (const RUNNING_SERVICE& service : m_running)
    if (SamePrefix(service.prefix, prefix)) return service.handle;
  for (const SERVICE_ENTRY& entry : ReadRegisteredServices())
    if (SamePrefix(entry.prefix, prefix)) return StartLocked(entry.prefix, entry.dll, entry.context);
  return 0;
}

DWORD CServiceHost::HandleOf(const std::u16string& deviceName) {
  const std::u16string prefix = PrefixOfDeviceName(deviceName);
  std::lock_guard<std::mutex> lock(m_lock);
  for (const RUNNING_SERVICE& service : m_running)
    if (SamePrefix(service.prefix, prefix)) return service.handle;
  return 0;
}

bool CServiceHost::Deregister(DWORD handle) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto it = m_running.begin(); it != m_running.end(); ++it) {
    if (it->handle != handle) continue;
    // The entry is copied before erase invalidates the iterator. Stop runs with the lock still
    // held.
    const RUNNING_SERVICE service = *it;
    m_running.erase(it);
    Stop(service);
    return true;
  }
  return false;
}

void CServiceHost::StopAll() {
  std::lock_guard<std::mutex> lock(m_lock);
  // Popping from the back stops services in the reverse of their start order.
  while (!m_running.empty()) {
    const RUNNING_SERVICE service = m_running.back();
    m_running.pop_back();
    Stop(service);
  }
}

std::vector<std::u16string> CServiceHost::RunningPrefixes() {
  std::lock_guard<std::mutex> lock(m_lock);
  std::vector<std::u16string> prefixes;
  for (const RUNNING_SERVICE& service : m_running) prefixes.push_back(service.prefix);
  return prefixes;
}

LRESULT CServiceHost::OnCopyData(HWND, const COPYDATASTRUCT* data, void* context) {
  auto* self = static_cast<CServiceHost*>(context);
  if (data == nullptr) return 0;
  switch (data->dwData) {
    case SERVICE_HOST_ACTIVATE:
      return self->Activate(TextOf(data));
    case SERVICE_HOST_GET_HANDLE:
      return self->HandleOf(TextOf(data));
    case SERVICE_HOST_DEREGISTER: {
      // Exactly one DWORD is required. memcpy reads it whatever lpData's alignment.
      if (data->lpData == nullptr || data->cbData != sizeof(DWORD)) return 0;
      DWORD handle = 0;
      std::memcpy(&handle, data->lpData, sizeof handle);
      return self->Deregister(handle) ? 1 : 0;
    }
    default:
      return 0;
  }
}
