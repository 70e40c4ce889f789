// The base of the service options pages: the controls' fonts, the page translated, the input
// panel's preference, the header strip with the sheet's title above the controls, and help.
#pragma once

#include "handset/dialog_helpers.h"
#include "program/service_help.h"
#include "handset/screen_helpers.h"
#include "localizer/localizer.h"

#include <window_library.h>

#include <win/scroll_bars.h>

template <class T>
class CServicePage : public CPropertyPageImpl<T> {
 public:
  static constexpr int kHeaderHeight = 23;

  BEGIN_MSG_MAP(CServicePage)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    CHAIN_MSG_MAP(CPropertyPageImpl<T>)
  END_MSG_MAP()

  void OnHelp() { ShowHelp(static_cast<T*>(this)->HelpTopic(), kServiceHelpFile); }

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    InitDialogControls(GetDialogFonts(), this->m_hWnd, FALSE);
    GetLocalizer().LocalizeDialog(this->m_hWnd);
    CreateSipPref(this->m_hWnd);
    const LRESULT result = static_cast<T*>(this)->OnPageInit();
    ::SendMessageW(this->m_hWnd, WM_SETTINGCHANGE, 0x3002, 0);
    return result;
  }
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(this->m_hWnd, &paint);
    WCHAR title[128] = {};
    ::GetWindowTextW(::GetParent(this->m_hWnd), title, 128);
    // The strip scrolls with the page's content: a page scrolled down draws it higher.
    DrawDialogTitle(dc, title, (kHeaderHeight * GetScreenDpiY() + 48) / 96, -::GetScrollPos(this->m_hWnd, SB_VERT), TRUE);
    ::EndPaint(this->m_hWnd, &paint);
    return 0;
  }
};
