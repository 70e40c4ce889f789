// Data exchange between a dialog's controls and the members of its object. The class lists the
// pairs between BEGIN_DDX_MAP and END_DDX_MAP; DoDataExchange(FALSE) fills the controls,
// DoDataExchange(TRUE) reads them back and stops at the first control whose text is not a
// number it expects (OnDataExchangeError is told, and the control gets the focus).
#pragma once

#include <window_library/window.h>

template <class T>
class CWinDataExchange {
 public:
  BOOL DDX_Text(UINT id, CString& value, BOOL save) {
    if (!save) return Control(id).SetWindowText(value);
    Control(id).GetWindowText(value);
    return TRUE;
  }
  BOOL DDX_Text(UINT id, LPWSTR buffer, int size, BOOL save) {
    if (save) {
      Dialog().GetDlgItemText(static_cast<int>(id), buffer, size);
      return TRUE;
    }
    return Dialog().SetDlgItemText(static_cast<int>(id), buffer);
  }
  BOOL DDX_Int(UINT id, int& value, BOOL save) { return ExchangeNumber(id, value, save, TRUE); }
  BOOL DDX_UInt(UINT id, UINT& value, BOOL save) { return ExchangeNumber(id, value, save, FALSE); }
  // A check box: BST_UNCHECKED, BST_CHECKED (or BST_INDETERMINATE for three-state boxes).
  BOOL DDX_Check(UINT id, int& value, BOOL save) {
    if (save) value = static_cast<int>(Control(id).SendMessage(BM_GETCHECK, 0, 0));
    else Control(id).SendMessage(BM_SETCHECK, static_cast<WPARAM>(value), 0);
    return TRUE;
  }
  BOOL DDX_Check(UINT id, bool& value, BOOL save) {
    int state = value ? BST_CHECKED : BST_UNCHECKED;
    DDX_Check(id, state, save);
    if (save) value = state == BST_CHECKED;
    return TRUE;
  }
  // A group of radio buttons starting at `id` (in the dialog's own group order): the index of
  // the checked one, -1 for none.
  BOOL DDX_Radio(UINT id, int& value, BOOL save) {
    const HWND dialog = Dialog();
    const HWND first = ::GetDlgItem(dialog, static_cast<int>(id));
    if (!first) return FALSE;
    if (save) value = -1;
    HWND button = first;
    for (int index = 0; button && (index == 0 || button != first) && index < kLongestGroup; ++index) {
      if (save) {
        if (::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
      } else {
        ::SendMessageW(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
      }
      button = ::GetNextDlgGroupItem(dialog, button, FALSE);
    }
    return TRUE;
  }

  // A control's text could not be read back; the class may define its own.
  void OnDataExchangeError(UINT id, BOOL /*save*/) { Control(id).SetFocus(); }

 private:
  static constexpr int kLongestGroup = 64;

  CWindow Dialog() { return CWindow(static_cast<T*>(this)->m_hWnd); }
  CWindow Control(UINT id) { return CWindow(Dialog().GetDlgItem(static_cast<int>(id))); }
  template <class V>
  BOOL ExchangeNumber(UINT id, V& value, BOOL save, BOOL isSigned) {
    if (!save) return Dialog().SetDlgItemInt(static_cast<int>(id), static_cast<UINT>(value), isSigned);
    BOOL translated = FALSE;
    const UINT read = Dialog().GetDlgItemInt(static_cast<int>(id), &translated, isSigned);
    if (!translated) {
      static_cast<T*>(this)->OnDataExchangeError(id, save);
      return FALSE;
    }
    value = static_cast<V>(read);
    return TRUE;
  }
};

#define BEGIN_DDX_MAP(thisClass)                                                  \
  BOOL DoDataExchange(BOOL bSaveAndValidate = FALSE, UINT nCtlID = (UINT)-1) { \
    (void)bSaveAndValidate;                                                       \
    (void)nCtlID;

#define QOR_DDX_ENTRY(nID, call)                     \
  if (nCtlID == (UINT)-1 || nCtlID == (UINT)(nID)) { \
    if (!(call)) return FALSE;                       \
  }
#define DDX_TEXT(nID, var) QOR_DDX_ENTRY(nID, DDX_Text(nID, var, bSaveAndValidate))
#define DDX_TEXT_LEN(nID, var, len) QOR_DDX_ENTRY(nID, DDX_Text(nID, var, len, bSaveAndValidate))
#define DDX_INT(nID, var) QOR_DDX_ENTRY(nID, DDX_Int(nID, var, bSaveAndValidate))
#define DDX_UINT(nID, var) QOR_DDX_ENTRY(nID, DDX_UInt(nID, var, bSaveAndValidate))
#define DDX_CHECK(nID, var) QOR_DDX_ENTRY(nID, DDX_Check(nID, var, bSaveAndValidate))
#define DDX_RADIO(nID, var) QOR_DDX_ENTRY(nID, DDX_Radio(nID, var, bSaveAndValidate))

#define END_DDX_MAP() \
  return TRUE;        \
  }
