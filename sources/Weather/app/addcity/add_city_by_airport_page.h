// The Add City sheet's third page: an airport by the beginning of its code, standing for the
// city it serves.
#pragma once

#include "addcity/add_city_ids.h"
#include "addcity/airport_search.h"
#include "addcity/ppc_page_impl.h"
#include "addcity/search_field.h"
#include "addcity/search_page_layout.h"
#include "handset/screen_helpers.h"

class CAddCityByAirportPropertyPage : public CPPCPageImpl<CAddCityByAirportPropertyPage> {
 public:
  enum { IDD = IDD_ADDCITY_BY_AIRPORT, MENU_ID = IDR_MENU_CANCEL };
  static constexpr LPCWSTR TITLE = u"By Airport";

  CAddCityByAirportPropertyPage();

  BEGIN_MSG_MAP(CAddCityByAirportPropertyPage)
    COMMAND_HANDLER(IDC_SEARCH_EDIT, EN_CHANGE, OnSearchEdited)
    NOTIFY_HANDLER(IDC_RESULT_LIST, LVN_GETDISPINFOW, OnGetRowText)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    CHAIN_MSG_MAP(CPPCPageImpl<CAddCityByAirportPropertyPage>)
  END_MSG_MAP()

  LRESULT OnInitDialog();
  // On a square screen the page comes to the front with the input panel down, whichever page
  // raised it: the same page whichever page it was reached from.
  int OnSetActive() {
    if (IsSquareScreen()) RaiseInputPanel(m_hWnd, false);
    return CPPCPageImpl<CAddCityByAirportPropertyPage>::OnSetActive();
  }
  void Search();
  BOOL CommitSelection();

 private:
  LRESULT OnSearchEdited(WORD, WORD, HWND, BOOL&) { Search(); return 0; }
  LRESULT OnGetRowText(int, LPNMHDR header, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled);
  LRESULT OnVScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
  void Layout();
  int CodeColumnWidth() const;

  HWND m_edit = nullptr;
  HWND m_list = nullptr;
  HWND m_hint = nullptr;
  CAirportSearch m_search;
  CSearchPageLayout m_layout;
  CSearchField m_searchField;
};
