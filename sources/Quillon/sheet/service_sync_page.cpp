/*
 * Shows the settings' Schedule word as the page's controls and packs them back on Apply.
 * OnPageInit fills the interval list, keeps the starting word and sets m_initialised;
 * UpdateControls and Apply do nothing before that, so a page never opened leaves the settings
 * alone. Apply changes only the in-memory settings and the module's flag.
 */
#include "sheet/service_sync_page.h"

#include "program/service_options_module.h"
#include "servicesettings/service_settings.h"

CServiceSyncPage::CServiceSyncPage() {
  // The tab shows the template's caption, translated.
  SetTitle(LocalizeText(u"Sync"));
}

LRESULT CServiceSyncPage::OnPageInit() {
  const HWND list = GetDlgItem(IDC_INTERVAL);
  for (int i = 0; i < kSyncIntervalCount; ++i)
    ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(LoadLocalizedString(IDS_EVERY_HOUR + i))));
  m_startSchedule = GetServiceSettings().GetSchedule();
  m_controls = SyncControlsFromSchedule(m_startSchedule);
  CheckDlgButton(IDC_DOCKED, m_controls.docked ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_FREE_ONLY, m_controls.freeConnectionsOnly ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(IDC_MANUAL, IDC_AUTO, m_controls.mode == kSyncAuto ? IDC_AUTO : IDC_MANUAL);
  ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(m_controls.intervalIndex), 0);
  m_initialised = true;
  UpdateControls();
  return TRUE;
}

void CServiceSyncPage::ReadControls() {
  m_controls.docked = IsDlgButtonChecked(IDC_DOCKED) == BST_CHECKED;
  m_controls.freeConnectionsOnly = IsDlgButtonChecked(IDC_FREE_ONLY) == BST_CHECKED;
  m_controls.mode = IsDlgButtonChecked(IDC_AUTO) == BST_CHECKED ? kSyncAuto : kSyncManual;
  // CB_GETCURSEL gives -1 with no selection; ScheduleFromSyncControls then stores the first
  // interval.
  m_controls.intervalIndex = static_cast<int>(::SendMessageW(GetDlgItem(IDC_INTERVAL), CB_GETCURSEL, 0, 0));
}

void CServiceSyncPage::UpdateControls() {
  if (!m_initialised || m_hWnd == nullptr) return;
  ReadControls();
  ::EnableWindow(GetDlgItem(IDC_INTERVAL), m_controls.mode == kSyncAuto);
}

void CServiceSyncPage::Apply() {
  if (!m_initialised || m_hWnd == nullptr) return;
  ReadControls();
  CServiceSettings& settings = GetServiceSettings();
  const UINT32 word = ScheduleFromSyncControls(settings.GetSchedule(), m_controls);
  settings.SetSchedule(word);
  // Compared with the word the page opened with, so changing a control and back again is no
  // change.
  if (word != m_startSchedule) GetServiceOptionsModule().SetScheduleChanged();
}
