#include "service/NetworkState.h"

#include <win/registry.h>

#include "device/screen_helpers.h"
#include "store/ServiceSettings.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qor::ambrel {

namespace {

constexpr int kFirstClassWithCradledState = 4;
constexpr size_t kHostNameSize = 255;

bool CradledValue() {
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

}  // namespace

bool IsDesktopLinked() {
  if (GetOSVersionClass() >= kFirstClassWithCradledState) return CradledValue();
  // Older systems name a desktop link's dial-up entry with a leading "`"; this platform has no
  // dial-up connections to enumerate, so such a link never exists.
  return false;
}

int GetNetworkState() {
  char name[kHostNameSize + 1] = {};
  if (gethostname(name, kHostNameSize) != 0) return NETWORK_OFFLINE;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) return NETWORK_OFFLINE;
  bool online = false;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    const unsigned char firstByte = reinterpret_cast<const unsigned char*>(&address->sin_addr.s_addr)[0];
    if (firstByte != 127) {
      online = true;
      break;
    }
  }
  freeaddrinfo(found);
  if (!online) return NETWORK_OFFLINE;
  return IsDesktopLinked() ? NETWORK_DESKTOP : NETWORK_ONLINE;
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
