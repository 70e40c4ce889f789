/*
 * Runs the options program: loads the service settings and the English texts, shows the options
 * sheet modally, and stores the settings and notifies the service only when the Sync page marked
 * the schedule changed. A CQorException from any of these steps ends the run. The module is one
 * function-local static, so the Sync page and Run share its flag.
 */
#include "program/service_options_module.h"

#include "com/qor_exception.h"
#include "localizer/localizer.h"
#include "settings/service_settings_writer.h"
#include "sheet/service_options_sheet.h"
#include "servicesettings/service_settings.h"

#include <win/modules.h>
#include <win/text.h>

namespace {

constexpr LPCWSTR kServiceWorkerClass = u"QORSHAREDWEATHERWORKER{4F62ED59-D8A8-40e9-BF6A-0D221E5ED073}";
constexpr UINT kReloadSettings = 0x486;

}  // namespace

CServiceOptionsModule& GetServiceOptionsModule() {
  static CServiceOptionsModule module;
  return module;
}

void NotifyServiceWorker() {
  const HWND worker = ::FindWindowW(kServiceWorkerClass, nullptr);
  if (worker != nullptr && ::IsWindow(worker)) ::PostMessageW(worker, kReloadSettings, 0, 0);
}

// Example: a module path \Windows\Quillon.exe with language "en" gives \Windows\Quillon_en.txt;
// with folder "\Lang\" it gives \Lang\Quillon_en.txt, the folder used as given with no separator
// added.
CString LanguageFilePath(LPCWSTR language, LPCWSTR folder, HMODULE module) {
  WCHAR path[MAX_PATH + 1] = {};
  ::GetModuleFileNameW(module, path, MAX_PATH);
  CString name(path);
  const int dot = name.ReverseFind(u'.');
  if (dot >= 0) name = name.Left(dot);
  if (folder != nullptr) {
    const int cut = std::max(name.ReverseFind(u'\\'), name.ReverseFind(u'/'));
    name = CString(folder) + name.Mid(cut + 1);
  }
  return name + u"_" + language + u".txt";
}

void LoadLanguageFile(LPCWSTR language, LPCWSTR folder, HMODULE module) {
  GetLocalizer().Load(LanguageFilePath(language, folder, module));
}

void CServiceOptionsModule::Run() {
  try {
    GetServiceSettings().Load();
    LoadLanguageFile(u"en", nullptr, nullptr);
    // Cleared before the sheet runs, so only this run's Apply can raise it.
    m_scheduleChanged = false;
    CServiceOptionsSheet sheet(LocalizeText(u"Weather Component Options"), nullptr);
    sheet.DoModal(::GetActiveWindow());
    if (m_scheduleChanged) {
      SaveServiceSettings();
      NotifyServiceWorker();
    }
  } catch (const CQorException&) {
    // Ends the run without a word; nothing more is saved.
  }
}
