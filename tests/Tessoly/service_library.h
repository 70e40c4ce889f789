// The weather service library in the test's own process, named as the component "Ambrel" of
// the test's device: its forecast objects, storage and source list work without a service host.
#pragma once

#include "binding/weather_globals.h"
#include "interfaces/IWeatherSourceManager.h"
#include "temp_device.h"
#include "test_paths.h"

#include <filesystem>

namespace tessoly_test {

inline void LoadServiceLibrary(const qor::test::TempDevice& device) {
  std::filesystem::create_directories(device.Root() / "Windows");
  std::filesystem::copy_file(qor::test::BuildOutput("Ambrel.dll"), device.Root() / "Windows/Ambrel.dll",
                             std::filesystem::copy_options::overwrite_existing);
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Components\\Ambrel", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &key, nullptr);
  const WCHAR path[] = u"\\Windows\\Ambrel.dll";
  RegSetValueExW(key, u"DLL", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof(path));
  RegCloseKey(key);
  GetWeatherGlobals().Reload();
}

// A weather source added to the service library's list: its id, 0 when it could not be added.
inline DWORD AddSource(LPCWSTR name, LPCWSTR file) {
  auto* sources = GetWeatherGlobals().CreateObjectAs<IWeatherSourceManager>(u"WeatherSourceManager");
  auto* source = GetWeatherGlobals().CreateObjectAs<IWeatherSource>(u"WeatherSource");
  if (!sources || !source) return 0;
  source->AddRef();
  source->SetName(name);
  source->SetFile(file);
  sources->AddSource(source);
  const DWORD id = static_cast<DWORD>(source->GetId());
  source->Release();
  return id;
}

}  // namespace tessoly_test
