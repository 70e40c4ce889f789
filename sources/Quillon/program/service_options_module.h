// The service options program: one full-screen options sheet with the Sync page and, when the
// schedule changed, the settings stored and the running service told to read them again.
#pragma once

#include <window_library.h>

class CServiceOptionsModule : public CExeModuleT<CServiceOptionsModule> {
 public:
  void Run();

  // Set by the Sync page's apply step when the Schedule word differs from the one it showed.
  void SetScheduleChanged() { m_scheduleChanged = true; }
  bool ScheduleChanged() const { return m_scheduleChanged; }

 private:
  bool m_scheduleChanged = false;
};

CServiceOptionsModule& GetServiceOptionsModule();

// Posts 0x486 to the service's worker window, when the service runs.
void NotifyServiceWorker();

// "<program path up to its last '.'>_<language>.txt", the file part placed in `folder` when one
// is given; loaded into the localiser (a missing file leaves the texts as they are).
CString LanguageFilePath(LPCWSTR language, LPCWSTR folder, HMODULE module);
void LoadLanguageFile(LPCWSTR language, LPCWSTR folder, HMODULE module);
