/*
 * Holds the page's one setting in m_updateOnAdd: read from the client settings when the page is
 * set up, shown through data exchange, and written back only in the OK step. Its messages pass
 * through the second look record before the base page's own handling.
 */
#include "pages/sync_page.h"

#include "config/client_config.h"
#include "handset/dialog_helpers.h"
#include "program/corvale_resources.h"

#include <win/kernel.h>

BEGIN_MESSAGE_MAP(CGlobalOptionsSyncPage, CGlobalOptionsPage)
  ON_BN_CLICKED(IDC_DOWNLOAD_OPTIONS, StartServiceOptions)
  ON_MESSAGE(WM_HELP, OnHelp)
END_MESSAGE_MAP()

CGlobalOptionsSyncPage::CGlobalOptionsSyncPage()
    : CGlobalOptionsPage(IDD_SYNC_PAGE, IDS_SYNC), m_secondLook(DialogLookOptions{true, true, true, true, false}) {
  m_secondLook.SetTitle(u"Options");
}

LRESULT CGlobalOptionsSyncPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The lambda lets Run hand messages on to the base page's procedure.
  return m_secondLook.Run(*this, message, wParam, lParam,
                          [this](UINT m, WPARAM w, LPARAM l) { return CGlobalOptionsPage::WindowProc(m, w, l); });
}

void CGlobalOptionsSyncPage::DoDataExchange(CDataExchange* dx) { DDX_Check(dx, IDC_UPDATE_ON_ADD, m_updateOnAdd); }

BOOL CGlobalOptionsSyncPage::OnInitDialog() {
  // A failed base setup stops here, before the settings are read into the check box.
  if (!CGlobalOptionsPage::OnInitDialog()) return FALSE;
  SubclassControl(GetDlgItem(IDC_DOWNLOAD_OPTIONS));
  m_updateOnAdd = GetClientConfig().m_bUpdateOnAdd != 0;
  UpdateData(FALSE);
  return TRUE;
}

void CGlobalOptionsSyncPage::OnOK() {
  // The check box is read before the base OK step, which ends the sheet.
  UpdateData(TRUE);
  GetClientConfig().m_bUpdateOnAdd = m_updateOnAdd ? TRUE : FALSE;
  CGlobalOptionsPage::OnOK();
}

void CGlobalOptionsSyncPage::StartServiceOptions() {
  // Runs beside the sheet; nothing is said when it is missing.
  WCHAR commandLine[1] = {0};
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command-line buffer, so an empty writable array is passed.
  // Both handles are closed at once, so the program is neither waited for nor tracked.
  if (CreateProcessW(u"\\Windows\\Quillon.exe", commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                     &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

LRESULT CGlobalOptionsSyncPage::OnHelp(WPARAM, LPARAM) {
  ShowHelp(u"options_sync");
  return TRUE;
}
