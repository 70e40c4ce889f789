// The frame of the full-screen dialogs the Add City sheet opens: sized to the screen above the
// soft keys and the input panel, with the task bar's Done button (OK), an empty soft-key bar
// until the dialog makes its own, the title band (scrolled with the controls), translation,
// help, and the input panel kept in step with activation.
#pragma once

#include "addcity/add_city_frame.h"

#include "handset/dialog_fonts.h"
#include "handset/dialog_helpers.h"
#include "localizer/localizer.h"

#include <window_library/dialog_impl.h>

#include <win/controls.h>
#include <win/shell.h>

template <class T>
class CPPCDialogImpl : public CDialogImpl<T> {
 public:
  // A non-empty title replaces the template's caption.
  void SetTitle(LPCWSTR title) { m_title = title ? title : u""; }

  BEGIN_MSG_MAP(CPPCDialogImpl)
    MESSAGE_HANDLER(WM_INITDIALOG, OnFrameInitDialog)
    MESSAGE_HANDLER(WM_PAINT, OnFramePaint)
    MESSAGE_HANDLER(WM_HELP, OnFrameHelp)
    MESSAGE_HANDLER(WM_ACTIVATE, OnFrameActivate)
    MESSAGE_HANDLER(WM_SETTINGCHANGE, OnFrameSettingChange)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnFrameEraseBackground)
    MESSAGE_HANDLER(m_scrollMessage, OnFrameScroll)
    COMMAND_ID_HANDLER(IDOK, OnFrameOK)
    COMMAND_ID_HANDLER(IDCANCEL, OnFrameCancel)
  END_MSG_MAP()

 protected:
  HWND Item(int id) const { return ::GetDlgItem(this->m_hWnd, id); }
  // The dialog's own soft-key bar ("Cancel"); a bar that cannot be made ends the dialog as a cancel.
  bool CreateCancelBar() {
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.hwndParent = this->m_hWnd;
    info.dwFlags = SHCMBF_HMENU;
    info.nToolBarId = 752;
    info.hInstRes = CLibraryModule::GetResourceInstance();
    if (!SHCreateMenuBar(&info)) {
      ::EndDialog(this->m_hWnd, IDCANCEL);
      return false;
    }
    GetLocalizer().LocalizeMenuBar(info.hwndMB, TRUE);
    FitToWorkArea(this->m_hWnd);
    return true;
  }

  CString m_title;
  UINT m_scrollMessage = ::RegisterWindowMessageW(u"PPCD_ScrollMessage");
  SHACTIVATEINFO m_activateInfo{};

 private:
  LRESULT OnFrameInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_activateInfo.cbSize = sizeof m_activateInfo;
    StartFullScreenDialog(this->m_hWnd, m_title);
    FitToWorkArea(this->m_hWnd);
    InitDialogControls(GetDialogFonts(), this->m_hWnd, FALSE);
    const LRESULT focusFirst = static_cast<T*>(this)->OnInitDialog();
    GetLocalizer().LocalizeDialog(this->m_hWnd);
    if (focusFirst) ::SetFocus(::GetWindow(this->m_hWnd, GW_CHILD));
    return FALSE;
  }
  LRESULT OnFramePaint(UINT, WPARAM, LPARAM, BOOL&) {
    PaintTitleBand(this->m_hWnd, nullptr);
    return 0;
  }
  LRESULT OnFrameScroll(UINT, WPARAM position, LPARAM, BOOL&) { return OnTitleBandScroll(this->m_hWnd, position); }
  LRESULT OnFrameHelp(UINT, WPARAM, LPARAM, BOOL&) {
    ShowHelp(T::HELP_TOPIC);
    return TRUE;
  }
  LRESULT OnFrameActivate(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    SHHandleWMActivate(this->m_hWnd, wParam, lParam, &m_activateInfo, 0);
    handled = FALSE;
    return 0;
  }
  LRESULT OnFrameSettingChange(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    SHHandleWMSettingChange(this->m_hWnd, wParam, lParam, &m_activateInfo);
    // Like the sheet, the dialog keeps to the part of the screen the input panel and the soft
    // keys leave, so that its own scroll bar reaches every control the panel would hide.
    FitToWorkArea(this->m_hWnd);
    handled = FALSE;
    return 0;
  }
  LRESULT OnFrameEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // The program's window stays usable behind the dialog.
    if (HWND owner = ::GetWindow(this->m_hWnd, GW_OWNER)) ::EnableWindow(owner, TRUE);
    EraseToWindowColour(this->m_hWnd, reinterpret_cast<HDC>(wParam));
    return 1;
  }
  LRESULT OnFrameOK(WORD, WORD, HWND, BOOL&) {
    static_cast<T*>(this)->OnOK();
    return 0;
  }
  LRESULT OnFrameCancel(WORD, WORD, HWND, BOOL&) {
    RaiseInputPanel(this->m_hWnd, false);
    ::EndDialog(this->m_hWnd, IDCANCEL);
    return 0;
  }
};
