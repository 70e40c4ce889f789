// The base of the program's full-screen entry dialogs: the task bar's Done button, the input
// panel down at the start, fonts by control class, the dialog's own title strip above its
// controls, translation, and the owner kept usable behind it.
#pragma once

#include "handset/dialog_helpers.h"
#include "handset/screen_helpers.h"
#include "localizer/localizer.h"

#include <window_library.h>

#include <win/controls.h>
#include <win/scroll_bars.h>
#include <win/shell.h>

template <class T>
class CHeaderDialog : public CDialogImpl<T> {
 public:
  static constexpr int kHeaderHeight = 23;

  BEGIN_MSG_MAP(CHeaderDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnHeaderInitDialog)
    MESSAGE_HANDLER(WM_PAINT, OnHeaderPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnHeaderEraseBackground)
    MESSAGE_HANDLER(m_scrollMessage, OnHeaderScroll)
  END_MSG_MAP()

 protected:
  // A non-empty title replaces the template's caption.
  void SetTitle(LPCWSTR title) { m_title = title != nullptr ? title : u""; }
  void AskForSipPref() { m_sipPref = true; }
  HWND Item(int id) const { return ::GetDlgItem(this->m_hWnd, id); }
  static int ScaledY(int value) { return (value * GetScreenDpiY() + 48) / 96; }

 private:
  LRESULT OnHeaderInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    StartFullScreenDialog(this->m_hWnd, m_title);
    InitDialogControls(GetDialogFonts(), this->m_hWnd, FALSE);
    if (m_sipPref) CreateSipPref(this->m_hWnd);
    const LRESULT focusFirst = static_cast<T*>(this)->OnDialogInit();
    GetLocalizer().LocalizeDialog(this->m_hWnd);
    if (focusFirst) ::SetFocus(::GetWindow(this->m_hWnd, GW_CHILD));
    return FALSE;
  }
  LRESULT OnHeaderPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(this->m_hWnd, &paint);
    WCHAR title[128] = {};
    ::GetWindowTextW(this->m_hWnd, title, 128);
    DrawDialogTitle(dc, title, ScaledY(kHeaderHeight), -::GetScrollPos(this->m_hWnd, SB_VERT), TRUE);
    ::EndPaint(this->m_hWnd, &paint);
    return 0;
  }
  LRESULT OnHeaderEraseBackground(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The window that opened the dialog stays usable behind it.
    if (const HWND owner = ::GetWindow(this->m_hWnd, GW_OWNER); owner != nullptr && ::IsWindow(owner))
      ::EnableWindow(owner, TRUE);
    handled = FALSE;
    return 0;
  }
  LRESULT OnHeaderScroll(UINT, WPARAM position, LPARAM, BOOL&) {
    InvalidateTitleOnScroll(this->m_hWnd, ScaledY(kHeaderHeight), static_cast<int>(position));
    return 0;
  }

  CString m_title;
  bool m_sipPref = false;
  UINT m_scrollMessage = ::RegisterWindowMessageW(u"PPCD_ScrollMessage");
};
