// Waits until a running device is in the state a script's next step needs, for at most a given
// time, asking every 20 ms.
//   devicewait --device <root> service-client <name> <most ms>
//       the weather service's command window is up and <name> is among its clients (the
//       component's Clients key holds it with an id)
// Exit status 0 once the state holds; 1 when the time ran out, saying what was still missing;
// 2 for a wrong command line. The process takes no part in the device: it only looks.
#include "servicestore/store_keys.h"

#include <win/device.h>
#include <win/device_paths.h>
#include <win/kernel.h>
#include <win/registry.h>
#include <win/window.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The class of the service's command window, by which every client finds the service.
constexpr LPCWSTR kServiceWindowClass = u"QORSHAREDWEATHERSERVICE{7F2F1147-BBC9-41f7-AEE5-35A18097FCAB}";

int Usage() {
  std::fprintf(stderr, "usage: devicewait --device <root> service-client <name> <most ms>\n");
  return 2;
}

bool IsServiceClient(const std::u16string& name) {
  const std::u16string keyName = std::u16string(qor::ambrel::kClientsKey) + u"\\" + name;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD id = 0, size = sizeof id, type = 0;
  const bool found = RegQueryValueExW(key, u"ID", nullptr, &type, reinterpret_cast<BYTE*>(&id), &size) == ERROR_SUCCESS &&
                     type == REG_DWORD && id != 0;
  RegCloseKey(key);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 || std::strcmp(argv[1], "--device") != 0 || std::strcmp(argv[3], "service-client") != 0) return Usage();
  char* end = nullptr;
  const long most = std::strtol(argv[5], &end, 10);
  if (!*argv[4] || *end || most < 0) return Usage();
  qor::device::SetRoot(argv[2]);
  const std::u16string name = qor::device::FromUtf8(argv[4]);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(most);
  bool window = false, client = false;
  for (;;) {
    window = window || FindWindowW(kServiceWindowClass, nullptr) != nullptr;
    client = window && IsServiceClient(name);
    if (client) return 0;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::fprintf(stderr, "devicewait: after %ld ms %s\n", most,
               window ? ("the weather service runs, but " + std::string(argv[4]) + " is not among its clients").c_str()
                      : "the weather service's window is not up");
  return 1;
}
