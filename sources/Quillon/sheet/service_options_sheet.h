// The full-screen options sheet of the service options program; its title-bar OK applies the
// Sync page and ends the sheet, any other way out leaves the settings alone.
#pragma once

#include "sheet/service_sources_page.h"
#include "sheet/service_sync_page.h"

#include <window_library.h>

class CServiceOptionsSheet : public CPropertySheetImpl<CServiceOptionsSheet> {
 public:
  CServiceOptionsSheet(LPCWSTR caption, HWND parent);

  BEGIN_MSG_MAP(CServiceOptionsSheet)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_ACTIVATE, OnActivate)
    MESSAGE_HANDLER(WM_SETTINGCHANGE, OnSettingChange)
    COMMAND_ID_HANDLER(IDOK, OnOK)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
  END_MSG_MAP()

  CServiceSyncPage& SyncPage() { return m_syncPage; }

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnActivate(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSettingChange(UINT, WPARAM, LPARAM, BOOL& handled);
  LRESULT OnOK(WORD, WORD, HWND, BOOL& handled);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);

  CServiceSyncPage m_syncPage;
  CServiceSourcesPage m_sourcesPage;
  bool m_controlsReady = false;
};
