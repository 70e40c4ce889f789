// The base of the file browser's dialogs: sized to the screen with the task bar's Done button,
// the system font on every control (bold on push buttons), the title in a header band above
// the controls, and no vertical scroll bar left by the platform.
#pragma once

#include "handset/dialog_helpers.h"
#include "handset/screen_helpers.h"
#include "localizer/localizer.h"

#include <window_library.h>

#include <win/controls.h>
#include <win/shell.h>

// Every child and, below it, its children get the dialogs' text font (regular Tahoma 13, as the
// options pages and the new-source dialog have it); push buttons its bold.
void SetTextFonts(HWND parent);
// Moves every child of the dialog down by `pixels`.
void MoveChildrenDown(HWND dialog, int pixels);
// The header band's height: the dialogs' title strip (23 pixels at 96 dpi) and its rule.
int HeaderBandHeight(HWND dialog);
// The title strip as the other dialogs draw theirs: the same indent, font, colour and rule.
void PaintHeaderBand(HWND dialog, HDC dc, LPCWSTR title);
// The dialog's soft-key bar made from the program's menu `barId`, its texts translated; null
// when the platform has none.
HWND CreateSoftKeyBar(HWND dialog, int barId);

template <class T>
class CFullScreenDialog : public CDialogImpl<T> {
 public:
  BEGIN_MSG_MAP(CFullScreenDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnFullInitDialog)
    MESSAGE_HANDLER(WM_SETTINGCHANGE, OnFullSettingChange)
    MESSAGE_HANDLER(m_noScrollBarMessage, OnNoScrollBar)
    MESSAGE_HANDLER(WM_PAINT, OnFullPaint)
    COMMAND_ID_HANDLER(IDOK, OnEnd)
    COMMAND_ID_HANDLER(IDCANCEL, OnEnd)
  END_MSG_MAP()

 protected:
  void SetTitle(LPCWSTR title) { m_title = title != nullptr ? title : u""; }
  LPCWSTR Title() const { return m_title; }
  HWND Item(int id) const { return ::GetDlgItem(this->m_hWnd, id); }

  DWORD m_initFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;

 private:
  LRESULT OnFullInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    SHINITDLGINFO init{};
    init.dwMask = SHIDIM_FLAGS;
    init.hDlg = this->m_hWnd;
    init.dwFlags = m_initFlags;
    SHInitDialog(&init);
    ::SetWindowTextW(this->m_hWnd, m_title);
    SetTextFonts(this->m_hWnd);
    MoveChildrenDown(this->m_hWnd, HeaderBandHeight(this->m_hWnd));
    const LRESULT result = static_cast<T*>(this)->OnDialogInit();
    ::PostMessageW(this->m_hWnd, m_noScrollBarMessage, 0, 0);
    return result;
  }
  LRESULT OnFullSettingChange(UINT, WPARAM, LPARAM, BOOL& handled) {
    ::PostMessageW(this->m_hWnd, m_noScrollBarMessage, 0, 0);
    RECT client{};
    ::GetClientRect(this->m_hWnd, &client);
    ::PostMessageW(this->m_hWnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    handled = FALSE;
    return 0;
  }
  LRESULT OnNoScrollBar(UINT, WPARAM, LPARAM, BOOL&) {
    const LONG_PTR style = ::GetWindowLongPtrW(this->m_hWnd, GWL_STYLE);
    if (style & WS_VSCROLL) ::SetWindowLongPtrW(this->m_hWnd, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_VSCROLL));
    return 0;
  }
  LRESULT OnFullPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(this->m_hWnd, &paint);
    PaintHeaderBand(this->m_hWnd, dc, m_title);
    static_cast<T*>(this)->OnPaintBelowHeader(dc);
    ::EndPaint(this->m_hWnd, &paint);
    return 0;
  }
  LRESULT OnEnd(WORD, WORD id, HWND, BOOL&) {
    ::EndDialog(this->m_hWnd, id);
    return 0;
  }

  CString m_title;
  UINT m_noScrollBarMessage = ::RegisterWindowMessageW(u"QorWTL_DisableScrollBarMessage");
};
