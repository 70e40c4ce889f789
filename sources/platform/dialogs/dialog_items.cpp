// The GetDlgItem family: a dialog's controls by their ids.
#include "dialog_state.h"

#include <win/controls.h>
#include <win/window_state.h>

#include <string>

// Searches only the dialog's direct children and returns the first with that id; controls inside a
// nested container are not found.
HWND GetDlgItem(HWND dialog, int id) {
  for (const auto& child : qor::window_state::LocalChildren(dialog))
    if (GetDlgCtrlID(child.hwnd) == id) return child.hwnd;
  return nullptr;
}

int GetDlgCtrlID(HWND control) { return static_cast<int>(GetWindowLongPtrW(control, GWLP_ID)); }

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control ? static_cast<BOOL>(SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text))) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxCount) {
  // The buffer is emptied first, so any failure still leaves a terminated empty string.
  if (buffer && maxCount > 0) buffer[0] = 0;
  HWND control = GetDlgItem(dialog, id);
  if (!control || !buffer || maxCount <= 0) return 0;
  return static_cast<UINT>(SendMessageW(control, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // With isSigned the bits are read as an int: 0xFFFFFFFF becomes "-1".
  std::string digits = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  // Text is read into 64 characters, and only then parsed.
  WCHAR text[64] = {};
  if (!GetDlgItem(dialog, id)) return 0;
  GetDlgItemTextW(dialog, id, text, 64);
  const WCHAR* p = text;
  while (*p == u' ' || *p == u'\t') ++p;
  bool negative = false;
  // A sign is accepted only when isSigned; negative records whether it was '-'.
  if (isSigned && (*p == u'-' || *p == u'+')) negative = *p++ == u'-';
  if (*p < u'0' || *p > u'9') return 0;
  unsigned long long value = 0;
  // The limit depends on the sign, so "-2147483648" is accepted and "2147483648" is refused when
  // signed. The check after each digit keeps value within the limit times 10 plus 9.
  const unsigned long long limit = isSigned ? (negative ? 0x80000000ull : 0x7FFFFFFFull) : 0xFFFFFFFFull;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    value = value * 10 + static_cast<unsigned>(*p - u'0');
    if (value > limit) return 0;
  }
  while (*p == u' ' || *p == u'\t') ++p;
  // Anything left after the digits and trailing blanks makes the text untranslated, and the result
  // is 0.
  if (*p) return 0;
  if (translated) *translated = TRUE;
  // A negative value wraps to two's complement: "-5" gives 0 - 5 = 0xFFFFFFFB.
  return negative ? static_cast<UINT>(0 - value) : static_cast<UINT>(value);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return FALSE;
  SendMessageW(control, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control ? static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)) : 0;
}

// Every control whose id lies in the range gets BM_SETCHECK, whatever its class. TRUE only when
// checkId was among them.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  bool found = false;
  for (const auto& child : qor::window_state::LocalChildren(dialog)) {
    int id = GetDlgCtrlID(child.hwnd);
    if (id < firstId || id > lastId) continue;
    SendMessageW(child.hwnd, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    found = found || id == checkId;
  }
  return found ? TRUE : FALSE;
}
