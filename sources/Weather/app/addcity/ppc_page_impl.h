// The frame every Add City page shares: the tab title from the page's caption (translated), the
// dialog fonts and translation when it is made, the sheet's title drawn across its top, its
// soft-key bar asked of the sheet when it comes to the front, Cancel, a tap on a row as the
// sheet's OK, and help. A page class defines IDD, MENU_ID, TITLE, OnInitDialog and
// CommitSelection, and chains its message map to this one.
#pragma once

#include "addcity/add_city_frame.h"
#include "addcity/screen_metrics.h"
#include "addcity/scrolled_layout.h"

#include "cities/qor_city.h"
#include "handset/dialog_fonts.h"
#include "handset/dialog_helpers.h"
#include "localizer/localizer.h"

#include <window_library/property_sheet_impl.h>

#include <win/gesture.h>
#include <win/list_view.h>

template <class T>
class CPPCPageImpl : public CPropertyPageImpl<T> {
 public:
  CPPCPageImpl() : CPropertyPageImpl<T>() { this->SetTitle(LocalizeText(T::TITLE)); }

  // The city the page's last commit chose.
  const CQorCity& GetChosenCity() const { return m_chosenCity; }

  BEGIN_MSG_MAP(CPPCPageImpl)
    MESSAGE_HANDLER(WM_INITDIALOG, OnFrameInitDialog)
    MESSAGE_HANDLER(WM_PAINT, OnFramePaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnFrameErase)
    MESSAGE_HANDLER(m_scrollMessage, OnFrameScroll)
    MESSAGE_HANDLER(WM_ACTIVATE, OnFrameActivate)
    MESSAGE_HANDLER(WM_ADDCITY_SHOW_AT_TOP, OnFrameShowAtTop)
    COMMAND_ID_HANDLER(IDCANCEL, OnFrameCancel)
    NOTIFY_CODE_HANDLER(NM_CLICK, OnFrameListClick)
    NOTIFY_CODE_HANDLER(NM_RECOGNIZEGESTURE, OnFrameGesture)
    CHAIN_MSG_MAP(CPropertyPageImpl<T>)
  END_MSG_MAP()

  // The sheet's notifications the frame answers.
  int OnSetActive() {
    AskForMenuBar();
    return 0;
  }
  void OnHelp() { ShowHelp(ADDCITY_HELP_TOPIC); }

 protected:
  HWND Item(int id) const { return ::GetDlgItem(this->m_hWnd, id); }
  HWND Sheet() const { return ::GetParent(this->m_hWnd); }
  // Confirms through the sheet, which asks the page in front to commit.
  void ConfirmThroughSheet() const { ::PostMessageW(Sheet(), WM_COMMAND, IDOK, 0); }
  void AskForMenuBar() const { ::PostMessageW(Sheet(), WM_ADDCITY_SET_MENU_BAR, T::MENU_ID, 0); }

  CQorCity m_chosenCity;
  // A page laid out without its title band (too short for it) leaves the band unpainted.
  bool m_titleBandShown = true;
  UINT m_scrollMessage = ::RegisterWindowMessageW(u"PPCD_ScrollMessage");

 private:
  LRESULT OnFrameInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    InitDialogControls(GetDialogFonts(), this->m_hWnd, FALSE);
    GetLocalizer().LocalizeDialog(this->m_hWnd);
    const LRESULT result = static_cast<T*>(this)->OnInitDialog();
    // Applies the input panel's state once the page is in place.
    ::PostMessageW(this->m_hWnd, WM_SETTINGCHANGE, 0x3002, 0);
    return result;
  }
  LRESULT OnFramePaint(UINT, WPARAM, LPARAM, BOOL&) {
    if (!m_titleBandShown) {
      PAINTSTRUCT paint;
      ::BeginPaint(this->m_hWnd, &paint);
      ::EndPaint(this->m_hWnd, &paint);
      return 0;
    }
    WCHAR title[128] = {};
    ::GetWindowTextW(Sheet(), title, 128);
    PaintTitleBand(this->m_hWnd, title);
    return 0;
  }
  LRESULT OnFrameScroll(UINT, WPARAM position, LPARAM, BOOL&) { return OnTitleBandScroll(this->m_hWnd, position); }
  LRESULT OnFrameErase(UINT, WPARAM wParam, LPARAM, BOOL&) {
    EraseToWindowColour(this->m_hWnd, reinterpret_cast<HDC>(wParam));
    return 1;
  }
  LRESULT OnFrameActivate(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (LOWORD(wParam) == WA_ACTIVE || LOWORD(wParam) == WA_CLICKACTIVE) AskForMenuBar();
    handled = FALSE;
    return 0;
  }
  LRESULT OnFrameShowAtTop(UINT, WPARAM id, LPARAM, BOOL&) {
    ScrollToShowAtTop(this->m_hWnd, Item(static_cast<int>(id)), AddCityMargin());
    return 0;
  }
  LRESULT OnFrameCancel(WORD, WORD, HWND, BOOL&) {
    ::PostMessageW(Sheet(), WM_COMMAND, IDCANCEL, 0);
    RaiseInputPanel(this->m_hWnd, false);
    return 0;
  }
  LRESULT OnFrameListClick(int, LPNMHDR header, BOOL& handled) {
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
    if (!IsOwnList(header->hwndFrom) || click->iItem < 0) {
      handled = FALSE;
      return 0;
    }
    ConfirmThroughSheet();
    return 0;
  }
  LRESULT OnFrameGesture(int, LPNMHDR header, BOOL& handled) {
    if (!IsOwnList(header->hwndFrom)) {
      handled = FALSE;
      return 0;
    }
    return 1;  // no hold on rows that have no menu
  }
  bool IsOwnList(HWND control) const { return control && ::GetParent(control) == this->m_hWnd; }
};
