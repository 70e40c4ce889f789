// The Add City sheet's first page: a city found by the beginning of any of its names, typed in
// the edit, with the user's own cities on top while nothing is typed; the "Custom" soft key makes
// a new custom city, and holding a custom city's row offers to edit or delete it.
#pragma once

#include "addcity/add_city_ids.h"
#include "addcity/city_name_search.h"
#include "addcity/ppc_page_impl.h"
#include "addcity/search_field.h"
#include "addcity/search_page_layout.h"
#include "handset/screen_helpers.h"

class CAddCityByNamePropertyPage : public CPPCPageImpl<CAddCityByNamePropertyPage> {
 public:
  enum { IDD = IDD_ADDCITY_BY_NAME, MENU_ID = IDR_MENU_CANCEL_CUSTOM };
  static constexpr LPCWSTR TITLE = u"By Name";

  CAddCityByNamePropertyPage();

  BEGIN_MSG_MAP(CAddCityByNamePropertyPage)
    COMMAND_HANDLER(IDC_SEARCH_EDIT, EN_CHANGE, OnSearchEdited)
    COMMAND_ID_HANDLER(IDM_CUSTOM_CITY, OnNewCustomCity)
    NOTIFY_HANDLER(IDC_RESULT_LIST, LVN_GETDISPINFOW, OnGetRowText)
    NOTIFY_HANDLER(IDC_RESULT_LIST, NM_RECOGNIZEGESTURE, OnRowGesture)
    NOTIFY_HANDLER(IDC_RESULT_LIST, GN_CONTEXTMENU, OnRowMenu)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    CHAIN_MSG_MAP(CPPCPageImpl<CAddCityByNamePropertyPage>)
  END_MSG_MAP()

  LRESULT OnInitDialog();
  // On a square screen the page comes to the front with the input panel down, whichever page
  // raised it: the same page whichever page it was reached from.
  int OnSetActive() {
    if (IsSquareScreen()) RaiseInputPanel(m_hWnd, false);
    return CPPCPageImpl<CAddCityByNamePropertyPage>::OnSetActive();
  }
  // Refills the list from the edit's text.
  void Search();
  BOOL CommitSelection();

 private:
  LRESULT OnSearchEdited(WORD, WORD, HWND, BOOL&);
  LRESULT OnNewCustomCity(WORD, WORD, HWND, BOOL&);
  LRESULT OnGetRowText(int, LPNMHDR header, BOOL&);
  LRESULT OnRowGesture(int, LPNMHDR header, BOOL&);
  LRESULT OnRowMenu(int, LPNMHDR header, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled);
  LRESULT OnVScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
  void Layout();
  void EditCustomCity(int index);
  void DeleteCustomCity(int index);

  HWND m_edit = nullptr;
  HWND m_list = nullptr;
  HWND m_hint = nullptr;
  CCityNameSearch m_search;
  CSearchPageLayout m_layout;
  CSearchField m_searchField;
};
