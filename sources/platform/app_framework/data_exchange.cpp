// The exchange helpers: each moves one member into its control, or back when saving.
#include <app_framework/dialog.h>

HWND CDataExchange::PrepareCtrl(int id) {
  // Remembers the control so that Fail can give it the focus, and so that DDV_MaxChars acts on the
  // control prepared just before it.
  m_hLastControl = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
  return m_hLastControl;
}

void CDataExchange::Fail() {
  if (m_hLastControl) ::SetFocus(m_hLastControl);
  throw Failure{};
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND combo = dx->PrepareCtrl(id);
  // With nothing selected, CB_GETCURSEL gives CB_ERR (-1), and that is stored as is.
  if (dx->m_bSaveAndValidate) index = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
  else ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND button = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = static_cast<int>(::SendMessageW(button, BM_GETCHECK, 0, 0));
  else ::SendMessageW(button, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Check(CDataExchange* dx, int id, bool& value) {
  int state = value ? BST_CHECKED : BST_UNCHECKED;
  DDX_Check(dx, id, state);
  // Only BST_CHECKED reads as true, so an indeterminate box saves false.
  if (dx->m_bSaveAndValidate) value = state == BST_CHECKED;
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    ::SetWindowTextW(control, value);
    return;
  }
  const int length = ::GetWindowTextLengthW(control);
  CString read;
  // One more than the length for the terminator, so empty text still gets a one-character buffer.
  LPWSTR buffer = read.GetBuffer(length + 1);
  ::GetWindowTextW(control, buffer, length + 1);
  read.ReleaseBuffer();
  value = read;
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int count) {
  if (!dx->m_bSaveAndValidate) {
    // When loading, the limit goes to the last prepared control, so call this right after that
    // control's DDX_Text.
    if (dx->m_hLastControl) ::SendMessageW(dx->m_hLastControl, EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
    return;
  }
  // Fail throws. UpdateData catches it and returns FALSE, and members already saved before this
  // point keep their new values.
  if (value.GetLength() > count) dx->Fail();
}
