// The library's installation entries.
#include <windows.h>

#include "install/FileDelete.h"
#include "programclose/program_close.h"
#include "install/RequestMigration.h"
#include "install/ServiceRegistration.h"
#include "objects/Exports.h"
#include "registry/key_tree.h"
#include "weathersources/SourceKeys.h"

#include <string>

namespace {

using namespace qor::ambrel;

constexpr LPCWSTR kBuiltInFile = u"\\Windows\\Ambrel.dll";
constexpr LPCWSTR kOldBuiltInName = u"Foreca";
constexpr LPCWSTR kOptionsWindowClass = u"QORSHAREDCORVALE{AC9C3C98-B23F-4371-87AD-EC81AB1E380D}";
constexpr INT32 kBuiltInSourceId = 1;

// Copies the freshly delivered file into place; the delivered copy goes once it is there.
void PlaceFile(const std::u16string& folder, LPCWSTR name, LPCWSTR target) {
  const std::u16string source = folder + u"\\" + name;
  if (CopyFileW(source.c_str(), target, FALSE)) DeleteFileW(source.c_str());
}

// Every program holding the library drops it on 0 and loads it again on 1. Sent, not posted,
// so holders have let go before uninstallation goes on; a holder that does not answer is
// passed by after the time limit.
constexpr WPARAM kComponentUnloading = 0;
constexpr WPARAM kComponentLoaded = 1;
constexpr UINT kHolderAnswerMs = 3000;

void TellComponentHolders(WPARAM state) {
  const UINT message = RegisterWindowMessageW(u"Ambrel");
  if (message == 0) return;
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(HWND_BROADCAST, message, state, 0, SMTO_ABORTIFHUNG, kHolderAnswerMs, &ignored);
}

// Requests outlive their sources (they stay with the program's cities), so a source id must
// never name another source later: the highest id given stays behind when the list goes.
void DeleteSourcesKeepingTheirHighestId() {
  DWORD highest = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSourcesKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD size = sizeof highest;
    DWORD type = 0;
    if (RegQueryValueExW(key, kMaxSourceIdValue, nullptr, &type, reinterpret_cast<BYTE*>(&highest), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
      highest = 0;
    RegCloseKey(key);
  }
  DeleteKeyTree(HKEY_LOCAL_MACHINE, kSourcesKey);
  if (highest == 0) return;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSourcesKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS)
    return;
  RegSetValueExW(key, kMaxSourceIdValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&highest), sizeof highest);
  RegCloseKey(key);
}

template <class I>
void ReleaseIf(I* object) {
  if (object) object->Release();
}

}  // namespace

HRESULT InstallComponent(LPCWSTR folder) {
  if (folder == nullptr || folder[0] == u'\0') return E_INVALIDARG;
  StopReceiver();

  const std::u16string from(folder);
  PlaceFile(from, u"Pellick.exe", u"\\Windows\\Pellick.exe");
  PlaceFile(from, u"Quillon.exe", u"\\Windows\\Quillon.exe");
  PlaceFile(from, u"Quillon.dll", u"\\Windows\\Quillon.cpl");

  IWeatherSourceManager* sources = CreateWeatherSourceManager();
  if (sources != nullptr) {
    sources->AddRef();
    CSourceFileIds fileIds;
    INT32 oldId = 0;
    std::u16string oldFile;
    for (INT32 i = 0, count = sources->GetCount(); i < count; ++i) {
      IWeatherSource* source = sources->GetSource(i);
      if (source == nullptr) continue;
      fileIds.emplace(LowerCased(source->GetFile()), source->GetId());
      if (oldId == 0 && source->GetName() != nullptr && _wcsicmp(source->GetName(), kOldBuiltInName) == 0) {
        oldId = source->GetId();
        oldFile = source->GetFile() ? source->GetFile() : u"";
      }
    }
    MigrateRequestFiles(fileIds);

    // An old built-in source holds the name the new one takes: it makes room first, or the
    // name-clash check would refuse source 1 and leave its requests pointing at nothing.
    if (oldId >= 2) {
      MoveRequestsToSource(static_cast<DWORD>(oldId), kBuiltInSourceId);
      sources->DeleteSourceById(oldId);
    }

    IWeatherSource* builtIn = CreateWeatherSource();
    IWeatherProvider* provider = CreateWeatherProvider();
    if (builtIn) builtIn->AddRef();
    if (provider) provider->AddRef();
    if (builtIn != nullptr && provider != nullptr) {
      builtIn->SetId(kBuiltInSourceId);
      builtIn->SetName(provider->GetName());
      builtIn->SetFile(kBuiltInFile);
      if (SUCCEEDED(sources->AddSource(builtIn))) sources->SetDefaultSourceId(builtIn->GetId());
    }
    ReleaseIf(provider);
    ReleaseIf(builtIn);

    if (oldId >= 2) DeleteFileWithRetries(oldFile.c_str());
    sources->Release();
  }
  RegisterWeatherService();
  TellComponentHolders(kComponentLoaded);
  return S_OK;
}

INT32 UninstallComponent(INT32 keepSources) {
  TellComponentHolders(kComponentUnloading);
  StopReceiver();
  CloseProgramByWindow(FindWindowW(kOptionsWindowClass, nullptr), TRUE);
  DeregisterWeatherService(kServicePrefix);
  DeleteKeyTree(HKEY_LOCAL_MACHINE, kServiceKey);
  RegFlushKey(HKEY_LOCAL_MACHINE);
  for (LPCWSTR file : {u"\\Windows\\Pellick.exe", u"\\Windows\\Quillon.exe", u"\\Windows\\Quillon._exe",
                       u"\\Windows\\Quillon.cpl", u"\\Windows\\NimbraService.htm"})
    DeleteFileW(file);
  if (keepSources == 0) {
    DeleteSourcesKeepingTheirHighestId();
    RegFlushKey(HKEY_LOCAL_MACHINE);
  }
  return 0;
}

// Nothing to delete: the library's files are removed by whoever installed them.
INT32 DeleteComponentFiles() { return 0; }
