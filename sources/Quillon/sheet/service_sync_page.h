// The Sync page: the service's update schedule as two check boxes, manual or automatic
// updates, and the interval of the automatic ones.
#pragma once

#include "program/quillon_resources.h"
#include "settings/sync_schedule.h"
#include "sheet/service_page.h"

class CServiceSyncPage : public CServicePage<CServiceSyncPage> {
 public:
  enum { IDD = IDD_SYNC_PAGE };

  CServiceSyncPage();

  BEGIN_MSG_MAP(CServiceSyncPage)
    COMMAND_ID_HANDLER(IDC_MANUAL, OnModeClicked)
    COMMAND_ID_HANDLER(IDC_AUTO, OnModeClicked)
    CHAIN_MSG_MAP(CServicePage<CServiceSyncPage>)
  END_MSG_MAP()

  LRESULT OnPageInit();
  // Packs the controls into the settings' Schedule word; marks the schedule changed when it
  // differs from the word the page opened with. Writes nothing.
  void Apply();
  void UpdateControls();
  LPCWSTR HelpTopic() const { return u"options_sync_weather"; }

 private:
  LRESULT OnModeClicked(WORD, WORD id, HWND, BOOL&) {
    // The group's other button is cleared here too, whoever checked this one.
    CheckRadioButton(IDC_MANUAL, IDC_AUTO, id);
    UpdateControls();
    return 0;
  }
  void ReadControls();

  SYNC_CONTROLS m_controls;
  UINT32 m_startSchedule = 0;
  bool m_initialised = false;
};
