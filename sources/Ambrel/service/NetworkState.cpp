#include "service/NetworkState.h"

#include <win/registry.h>

#include "handset/screen_helpers.h"
#include "servicesettings/service_settings.h"

#include <win/device.h>
#include <win/winsock.h>

#include <atomic>
#include <mutex>

namespace qor::ambrel {

namespace {

constexpr int kFirstClassWithCradledState = 4;

std::atomic<NetworkProbe> g_probe{nullptr};

bool ReadCradledValue() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\System\\State\\Hardware", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  const LONG read = RegQueryValueExW(key, u"Cradled", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS && type == REG_DWORD && value != 0;
}

// The network is checked every second, and on a device at rest the registry does not change
// between checks: the value is read again only when the registry's change stamp moved (whoever
// wrote, the key made or deleted included), or the process moved to another device.
bool CradledValue() {
  static std::mutex lock;
  static bool known = false;
  static bool cradled = false;
  static unsigned generation = 0;
  static uint64_t stamp = 0;
  std::lock_guard<std::mutex> guard(lock);
  const unsigned nowGeneration = qor::device::RootGeneration();
  const uint64_t nowStamp = qor::registry::ChangeStamp();  // before the read, so no write falls between
  if (known && nowGeneration == generation && nowStamp != 0 && nowStamp == stamp) return cradled;
  cradled = ReadCradledValue();
  known = true;
  generation = nowGeneration;
  stamp = nowStamp;
  return cradled;
}

}  // namespace

bool IsDesktopLinked() {
  if (GetOSVersionClass() >= kFirstClassWithCradledState) return CradledValue();
  // Older systems name a desktop link's dial-up entry with a leading "`"; this platform has no
  // dial-up connections to enumerate, so such a link never exists.
  return false;
}

void SetNetworkProbe(NetworkProbe probe) { g_probe.store(probe); }

int GetNetworkState() {
  if (const NetworkProbe probe = g_probe.load()) return probe();
  if (!qor::net::OwnHostOnNetwork()) return NETWORK_OFFLINE;
  return IsDesktopLinked() ? NETWORK_DESKTOP : NETWORK_ONLINE;
}

const char* NetworkStateName(int state) {
  switch (state) {
    case NETWORK_UNKNOWN: return "not checked yet";
    case NETWORK_OFFLINE: return "offline";
    case NETWORK_DESKTOP: return "desktop link";
    case NETWORK_ONLINE: return "online";
    default: return "unknown";
  }
}

bool IsConnectChange(int oldState, int newState) {
  return oldState != NETWORK_UNKNOWN && newState != oldState && newState != NETWORK_OFFLINE;
}

NETWORK_RUN RunOnConnect(int newState, UINT32 schedule) {
  if (schedule & kScheduleOnNetwork) return NETWORK_RUN{true, newState == NETWORK_ONLINE};
  if ((schedule & kSchedulePeriodMask) != 0) return NETWORK_RUN{true, true};
  return NETWORK_RUN{false, false};
}

}  // namespace qor::ambrel
