/*
 * Holds the process's service settings. Load takes the service mutex, reads Schedule and the Proxy
 * bytes, unscrambles the two proxy strings, and only then publishes everything. The schedule is
 * atomic and the proxy pair sits behind m_proxyLock, so GetProxy always returns a pair stored
 * together. GetServiceSettings hands out one static instance and resets it when the device
 * generation changes.
 */
#include "servicesettings/service_settings.h"

#include "registry/mutex_lock.h"
#include "registry/vo_registry.h"
#include "servicesettings/proxy_scrambler.h"
#include "servicestore/store_keys.h"

#include <win/device.h>
#include <win/registry.h>

#include <vector>

void CServiceSettings::Reset() {
  m_schedule = kDefaultSchedule;
  // The schedule is atomic and so is stored outside the lock.
  std::lock_guard<std::mutex> lock(m_proxyLock);
  m_proxy1.Empty();
  m_proxy2.Empty();
}

void CServiceSettings::Load() {
  CMutexLock mutex(qor::ambrel::kServiceMutex);
  if (!mutex.IsHeld()) return;  // the settings read before stay
  CVORegistry settings(HKEY_LOCAL_MACHINE, qor::ambrel::kSettingsKey);
  UINT32 schedule = kDefaultSchedule;
  std::vector<BYTE> proxy;
  if (settings.GetKey()) {
    // A missing Schedule value is written back with the default here.
    schedule = settings.GetDWORD(u"Schedule", kDefaultSchedule);
    // Read whole; a value rewritten between the size query and the read is asked again.
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD size = 0;
      // A size-only query: a missing or empty value ends with no proxy data.
      if (!settings.GetBinary(u"Proxy", nullptr, &size) || size == 0) {
        proxy.clear();
        break;
      }
      proxy.resize(size);
      if (settings.GetBinary(u"Proxy", proxy.data(), &size)) {
        proxy.resize(size);
        break;
      }
      // A read that fails after the resize is retried up to four times in all; if every try fails,
      // the proxy strings come out empty.
      proxy.clear();
    }
  }
  // Empty data has fewer than four bytes, so both strings come back empty.
  qor::ambrel::CProxyScrambler reader(proxy.data(), static_cast<DWORD>(proxy.size()));
  CString proxy1 = reader.ReadString();
  CString proxy2 = reader.ReadString();

  // The schedule is published before the lock is taken, so a reader can briefly see the new
  // schedule with the old proxies.
  m_schedule = schedule;
  std::lock_guard<std::mutex> lock(m_proxyLock);
  m_proxy1 = proxy1;
  m_proxy2 = proxy2;
}

void CServiceSettings::GetProxy(CString& proxy1, CString& proxy2) {
  std::lock_guard<std::mutex> lock(m_proxyLock);
  proxy1 = m_proxy1;
  proxy2 = m_proxy2;
}

CServiceSettings& GetServiceSettings() {
  static CServiceSettings settings;
  static unsigned generation = 0;
  static std::mutex guard;
  std::lock_guard<std::mutex> lock(guard);
  const unsigned now = qor::device::RootGeneration();
  if (generation != now) {
    // A change of generation only resets the settings, so the caller must still Load to read the
    // new device's values.
    settings.Reset();
    generation = now;
  }
  return settings;
}
