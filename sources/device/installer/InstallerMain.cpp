// The device installer's last step for the weather component: records where its library is
// (the component's "DLL" value) and calls the library's InstallComponent with the folder that
// holds the freshly copied programs.
//
//   qorinstall <device folder> [--app-path <program folder>]
//                                         install from that folder; with --app-path also record
//                                         where the main program was copied ("AppPath") and,
//                                         when \Windows\Tessoly.dll is there, list it as a
//                                         Today item with the skins in "<program folder>Today"
//                                         Then the provider plug-ins shipped in \Windows that
//                                         no source uses yet become sources under their own
//                                         names, so that a city of every country finds its
//                                         source on a fresh device.
//   qorinstall --uninstall [--keep-sources]
#include <windows.h>
#include <win/device_paths.h>
#include <win/text.h>

#include "interfaces/IWeatherProvider.h"
#include "interfaces/IWeatherSourceManager.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr LPCWSTR kComponentKey = u"Software\\Qor Software House\\Shared\\Components\\Ambrel";
constexpr LPCWSTR kLibrary = u"\\Windows\\Ambrel.dll";
constexpr LPCWSTR kProgramKey = u"Software\\Qor Software House\\QOR Weather";
constexpr LPCWSTR kTodayLibrary = u"\\Windows\\Tessoly.dll";
constexpr LPCWSTR kTodayItemKey = u"\\Software\\Microsoft\\Today\\Items\\\"QOR Weather\"";
constexpr LPCWSTR kTodaySkinsKey = u"Software\\Qor Software House\\QOR Weather\\Skins";

typedef HRESULT (*InstallFn)(LPCWSTR folder);
typedef INT32 (*UninstallFn)(INT32 keepSources);

bool RecordText(LPCWSTR keyName, LPCWSTR name, LPCWSTR text) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS)
    return false;
  const LONG written = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                      static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  return written == ERROR_SUCCESS;
}

bool RecordLibrary() { return RecordText(kComponentKey, u"DLL", kLibrary); }

bool RecordNumber(HKEY root, LPCWSTR keyName, LPCWSTR name, DWORD value) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(root, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
    return false;
  const LONG written = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
  return written == ERROR_SUCCESS;
}

bool IsFolder(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The home-screen item, when its library was copied: listed as a Today item, with the skins
// copied beside the programs ("<program folder>Today\<skin>").
bool RecordTodayItem(const std::u16string& programFolder) {
  if (GetFileAttributesW(kTodayLibrary) == INVALID_FILE_ATTRIBUTES) return true;
  const bool listed = RecordText(kTodayItemKey, u"DLL", kTodayLibrary) &&
                      RecordNumber(HKEY_LOCAL_MACHINE, kTodayItemKey, u"Enabled", 1) &&
                      RecordNumber(HKEY_LOCAL_MACHINE, kTodayItemKey, u"Type", 4) &&
                      RecordNumber(HKEY_LOCAL_MACHINE, kTodayItemKey, u"Order", 0) &&
                      RecordNumber(HKEY_LOCAL_MACHINE, kTodayItemKey, u"Options", 1);
  if (!listed) return false;
  for (LPCWSTR skin : {u"Default", u"Contrast"}) {
    const std::u16string folder = programFolder + u"Today\\" + skin;
    if (!IsFolder(folder)) continue;
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kTodaySkinsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
        ERROR_SUCCESS)
      return false;
    RegSetValueExW(key, skin, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
  }
  return true;
}

// The provider plug-ins the device ships beside the service library.
constexpr LPCWSTR kShippedPlugins[] = {u"\\Windows\\Drisken.dll", u"\\Windows\\Maroval.dll"};

// The name a plug-in gives its provider; empty when the file is no provider plug-in.
std::u16string ProviderName(LPCWSTR file) {
  HMODULE plugin = LoadLibraryW(file);
  if (plugin == nullptr) return {};
  std::u16string name;
  auto create = reinterpret_cast<IWeatherProvider* (*)()>(GetProcAddressW(plugin, u"CreateWeatherProvider"));
  if (IWeatherProvider* provider = create ? create() : nullptr) {
    provider->AddRef();
    if (LPCWSTR text = provider->GetName()) name = text;
    provider->Release();
  }
  FreeLibrary(plugin);
  return name;
}

// Each shipped plug-in that is present and that no source uses yet becomes a source under its
// provider's name. A name or file another source already holds is left as it is.
void RegisterShippedPlugins(HMODULE library) {
  auto createManager = reinterpret_cast<IWeatherSourceManager* (*)()>(GetProcAddressW(library, u"CreateWeatherSourceManager"));
  auto createSource = reinterpret_cast<IWeatherSource* (*)()>(GetProcAddressW(library, u"CreateWeatherSource"));
  IWeatherSourceManager* sources = createManager ? createManager() : nullptr;
  if (sources == nullptr || createSource == nullptr) return;
  sources->AddRef();
  for (LPCWSTR file : kShippedPlugins) {
    if (GetFileAttributesW(file) == INVALID_FILE_ATTRIBUTES) continue;
    bool used = false;
    for (INT32 i = 0, count = sources->GetCount(); i < count && !used; ++i) {
      IWeatherSource* source = sources->GetSource(i);
      used = source != nullptr && source->GetFile() != nullptr && _wcsicmp(source->GetFile(), file) == 0;
    }
    const std::u16string name = used ? std::u16string() : ProviderName(file);
    if (name.empty()) continue;
    IWeatherSource* source = createSource();
    if (source == nullptr) continue;
    source->AddRef();
    source->SetName(name.c_str());
    source->SetFile(file);
    if (FAILED(sources->AddSource(source)))
      std::fprintf(stderr, "qorinstall: %s was not added as a weather source\n", qor::device::ToUtf8(file).c_str());
    source->Release();
  }
  sources->Release();
}

int Usage() {
  std::fprintf(stderr,
               "usage: qorinstall <device folder> [--app-path <program folder>] | qorinstall --uninstall "
               "[--keep-sources]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const bool uninstall = std::strcmp(argv[1], "--uninstall") == 0;
  if (!uninstall && argc > 2 && (argc != 4 || std::strcmp(argv[2], "--app-path") != 0)) return Usage();
  if (!uninstall && !RecordLibrary()) {
    std::fprintf(stderr, "qorinstall: cannot write the component's registry key\n");
    return 1;
  }
  if (!uninstall && argc > 2) {
    std::u16string folder = qor::device::FromUtf8(argv[3]);
    if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
    if (!RecordText(kProgramKey, u"AppPath", folder.c_str())) {
      std::fprintf(stderr, "qorinstall: cannot record the program folder\n");
      return 1;
    }
    if (!RecordTodayItem(folder)) {
      std::fprintf(stderr, "qorinstall: cannot list the home-screen item\n");
      return 1;
    }
  }
  HMODULE library = LoadLibraryW(kLibrary);
  if (library == nullptr) {
    std::fprintf(stderr, "qorinstall: cannot load \\Windows\\Ambrel.dll\n");
    return 1;
  }
  int code = 0;
  if (uninstall) {
    auto entry = reinterpret_cast<UninstallFn>(GetProcAddressW(library, u"UninstallComponent"));
    const bool keep = argc > 2 && std::strcmp(argv[2], "--keep-sources") == 0;
    code = entry ? (entry(keep ? 1 : 0), 0) : 1;
  } else {
    auto entry = reinterpret_cast<InstallFn>(GetProcAddressW(library, u"InstallComponent"));
    const std::u16string folder = qor::device::FromUtf8(argv[1]);
    const HRESULT result = entry ? entry(folder.c_str()) : E_FAIL;
    if (FAILED(result)) {
      std::fprintf(stderr, "qorinstall: InstallComponent failed (0x%08X)\n", static_cast<unsigned>(result));
      code = 1;
    } else {
      RegisterShippedPlugins(library);
    }
  }
  FreeLibrary(library);
  return code;
}
