/*
 * Shows a single-edit dialog prefilled with a city code and returns the edited text only when the
 * user confirms.
 */
#include "addcity/edit_city_code_dialog.h"

#include "handset/screen_helpers.h"

LRESULT CEditCityCodeDlg::OnInitDialog() {
  m_activateInfo = SHACTIVATEINFO{};
  m_activateInfo.cbSize = sizeof m_activateInfo;
  ::SetDlgItemTextW(m_hWnd, IDC_SEARCH_EDIT, m_code);
  ::PostMessageW(m_hWnd, WM_ADDCITY_AFTER_INIT, 0, 0);
  return TRUE;
}

LRESULT CEditCityCodeDlg::OnAfterInit(UINT, WPARAM, LPARAM, BOOL&) {
  // Without a cancel bar the dialog skips focusing and raising the input panel.
  if (!CreateCancelBar()) return 0;
  ::SetFocus(Item(IDC_SEARCH_EDIT));
  if (!IsSquareScreen()) RaiseInputPanel(m_hWnd, true);
  return 0;
}

void CEditCityCodeDlg::OnOK() {
  WCHAR text[256] = {};
  ::GetDlgItemTextW(m_hWnd, IDC_SEARCH_EDIT, text, 256);
  m_code = text;
  RaiseInputPanel(m_hWnd, false);
  ::EndDialog(m_hWnd, IDOK);
}

LRESULT CEditCityCodeDlg::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
  // Left unhandled so the chained base map also sees WM_SIZE.
  handled = FALSE;
  const HWND edit = Item(IDC_SEARCH_EDIT);
  if (!edit) return 0;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const RECT r = RectInParent(edit);
  ::MoveWindow(edit, r.left, r.top, std::max<int>(0, client.right - ScaleY(5) - r.left), r.bottom - r.top, TRUE);
  return 0;
}

bool EditCityCode(CString& code) {
  CEditCityCodeDlg dialog;
  dialog.m_code = code;
  if (dialog.DoModal(::GetActiveWindow()) != IDOK) return false;
  code = dialog.m_code;
  return true;
}
