#include "sheet/service_options_sheet.h"

#include "handset/dialog_helpers.h"
#include "dialogs/full_screen_dialog.h"
#include "localizer/localizer.h"
#include "program/quillon_resources.h"

#include <win/controls.h>
#include <win/property_sheet.h>

CServiceOptionsSheet::CServiceOptionsSheet(LPCWSTR caption, HWND parent) : CPropertySheetImpl(caption, 0, parent) {
  m_psh.dwFlags |= PSH_MAXIMIZE;
  SetTitle(LocalizeText(u"Options"));
  AddPage(m_syncPage);
  AddPage(m_sourcesPage);
}

LRESULT CServiceOptionsSheet::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  // The soft-key bar is labelled like every other dialog's: Done, the sheet's one way to confirm
  // (the same command as the task bar's "ok").
  GetLocalizer().LocalizeWindowText(m_hWnd);
  CreateSoftKeyBar(m_hWnd, IDR_SHEET_BAR);
  // The soft-key bar takes the bottom of the work area: the tabs stay above it.
  FitToWorkArea(m_hWnd);
  if (const HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) ::EnableWindow(owner, TRUE);
  return 0;
}

LRESULT CServiceOptionsSheet::OnActivate(UINT, WPARAM, LPARAM, BOOL& handled) {
  if (!m_controlsReady) {
    m_controlsReady = true;
    InitDialogControls(GetDialogFonts(), m_hWnd, FALSE);
  }
  handled = FALSE;
  return 0;
}

LRESULT CServiceOptionsSheet::OnSettingChange(UINT, WPARAM, LPARAM, BOOL& handled) {
  // The input panel went up or down: the sheet follows the work area it leaves.
  FitToWorkArea(m_hWnd);
  handled = FALSE;
  return 0;
}

LRESULT CServiceOptionsSheet::OnOK(WORD, WORD, HWND, BOOL& handled) {
  m_syncPage.Apply();
  // The sheet's own OK then ends it with 1.
  handled = FALSE;
  return 0;
}

LRESULT CServiceOptionsSheet::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  ResetTabControlFonts(m_hWnd);
  handled = FALSE;
  return 0;
}
