// The Add City sheet's second page: a country from the recent ones or the full list, a state
// for the one country chosen by state, then a city of the country or state. A letter key jumps
// to the next city of that letter; Enter confirms.
#pragma once

#include "addcity/add_city_ids.h"
#include "addcity/country_chooser.h"
#include "addcity/ppc_page_impl.h"
#include "addcity/scrolled_layout.h"

class CAddCityByCountryPropertyPage : public CPPCPageImpl<CAddCityByCountryPropertyPage> {
 public:
  enum { IDD = IDD_ADDCITY_BY_COUNTRY, MENU_ID = IDR_MENU_CANCEL };
  static constexpr LPCWSTR TITLE = u"By Country";

  CAddCityByCountryPropertyPage();

  BEGIN_MSG_MAP(CAddCityByCountryPropertyPage)
    COMMAND_HANDLER(IDC_COUNTRY, CBN_SELCHANGE, OnCountryChosen)
    COMMAND_HANDLER(IDC_STATE, CBN_SELCHANGE, OnStateChosen)
    NOTIFY_HANDLER(IDC_CITY_LIST, LVN_GETDISPINFOW, OnGetRowText)
    NOTIFY_HANDLER(IDC_CITY_LIST, LVN_KEYDOWN, OnListKey)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    CHAIN_MSG_MAP(CPPCPageImpl<CAddCityByCountryPropertyPage>)
  END_MSG_MAP()

  LRESULT OnInitDialog();
  // Nothing on this page takes typing: the input panel goes down whichever page raised it, so the
  // page shows the same whichever page it was reached from.
  int OnSetActive() {
    RaiseInputPanel(m_hWnd, false);
    return CPPCPageImpl<CAddCityByCountryPropertyPage>::OnSetActive();
  }
  void FillCountries();
  void OnCountryChanged();
  void OnStateChanged();
  void FillCities();
  BOOL CommitSelection();

 private:
  LRESULT OnCountryChosen(WORD, WORD, HWND, BOOL&) { OnCountryChanged(); return 0; }
  LRESULT OnStateChosen(WORD, WORD, HWND, BOOL&) { OnStateChanged(); return 0; }
  LRESULT OnGetRowText(int, LPNMHDR header, BOOL&);
  LRESULT OnListKey(int, LPNMHDR header, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled);
  LRESULT OnVScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&) { return OnWindowVScroll(m_hWnd, wParam, lParam); }
  void FillStates();
  void ShowSelectedRow();

  HWND m_countries = nullptr;
  HWND m_states = nullptr;
  HWND m_list = nullptr;
  CCountryChooser m_chooser;
};
