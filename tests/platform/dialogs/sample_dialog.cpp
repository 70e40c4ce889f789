/*
 * Runs the sample dialog modally from its resource template and copies what the user left in its
 * controls into the caller's Result when OK or Cancel closes it. Run passes the Result pointer
 * through DialogBoxParamW. Proc keeps that pointer in DWLP_USER at WM_INITDIALOG and reads it back
 * on WM_COMMAND. Run stores the end code after the dialog has gone.
 */
#include "sample_dialog.h"

namespace sample_dialog {
namespace {

std::u16string ItemText(HWND dialog, int id) {
  WCHAR text[128] = {};
  // Text longer than 127 characters comes back cut short.
  GetDlgItemTextW(dialog, id, text, 128);
  return text;
}

INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // WM_COMMAND finds the Result only through this slot; a null Result just skips the copy.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      for (const char16_t* source : {u"Built-in", u"Weather service", u"Own template"})
        SendDlgItemMessageW(dialog, kSource, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(source));
      SendDlgItemMessageW(dialog, kSource, CB_SETCURSEL, 0, 0);
      CheckRadioButton(dialog, kMetric, kImperial, kMetric);
      return TRUE;
    }
    case kAskFocus:
      // A dialog procedure answers through DWLP_MSGRESULT, since its return value only says the
      // message was handled, so the sender of kAskFocus gets the focused HWND.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(GetFocus()));
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id != IDOK && id != IDCANCEL) return FALSE;
      auto* result = reinterpret_cast<Result*>(GetWindowLongPtrW(dialog, DWLP_USER));
      if (result) {
        result->city = ItemText(dialog, kCity);
        result->code = ItemText(dialog, kCode);
        result->metric = IsDlgButtonChecked(dialog, kMetric) == BST_CHECKED;
        result->today = IsDlgButtonChecked(dialog, kToday) == BST_CHECKED;
        result->source = static_cast<int>(SendDlgItemMessageW(dialog, kSource, CB_GETCURSEL, 0, 0));
      }
      EndDialog(dialog, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR Run(HWND owner, Result* result) {
  INT_PTR ended = DialogBoxParamW(nullptr, MAKEINTRESOURCE(kTemplate), owner, &Proc, reinterpret_cast<LPARAM>(result));
  if (result) result->ended = ended;
  return ended;
}

}  // namespace sample_dialog
