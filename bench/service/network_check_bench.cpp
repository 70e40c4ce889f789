// The service's once-a-second network check (GetNetworkState: the interfaces of the device's own
// name and, on a desktop link, the hardware state key) on a fresh device, without and with the
// hardware state key, beside the baseline of one read of a registry value through a key held
// open, in the same run.
#include "service/NetworkState.h"
#include "temp_device.h"

#include <benchmark/benchmark.h>

#include <win/registry.h>

namespace {

qor::test::TempDevice& TheDevice() {
  static qor::test::TempDevice device;
  return device;
}

void SetHardwareKey(bool present) {
  if (!present) {
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"\\System\\State\\Hardware");
    return;
  }
  HKEY key = nullptr;
  DWORD value = 0;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\System\\State\\Hardware", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr);
  RegSetValueExW(key, u"Cradled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

void CheckNetwork(benchmark::State& state) {
  int online = 0;
  for (auto _ : state) online += qor::ambrel::GetNetworkState() == qor::ambrel::NETWORK_ONLINE;
  benchmark::DoNotOptimize(online);
}

// A staged device: the hardware state key is not there.
void BM_OnceASecondNetworkCheck(benchmark::State& state) {
  TheDevice();
  SetHardwareKey(false);
  CheckNetwork(state);
}
BENCHMARK(BM_OnceASecondNetworkCheck)->Unit(benchmark::kMicrosecond);

// A device that can be cradled: the key is there, with Cradled 0.
void BM_OnceASecondNetworkCheckWithTheHardwareKey(benchmark::State& state) {
  TheDevice();
  SetHardwareKey(true);
  CheckNetwork(state);
}
BENCHMARK(BM_OnceASecondNetworkCheckWithTheHardwareKey)->Unit(benchmark::kMicrosecond);

void BM_BaselineOneRegistryValueRead(benchmark::State& state) {
  TheDevice();
  HKEY key = nullptr;
  DWORD value = 1;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\System\\State\\Hardware", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr);
  RegSetValueExW(key, u"Cradled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  value = 0;
  RegSetValueExW(key, u"Cradled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  for (auto _ : state) {
    DWORD read = 0, size = sizeof read, type = 0;
    RegQueryValueExW(key, u"Cradled", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size);
    benchmark::DoNotOptimize(read);
  }
  RegCloseKey(key);
}
BENCHMARK(BM_BaselineOneRegistryValueRead)->Unit(benchmark::kMicrosecond);

}  // namespace
