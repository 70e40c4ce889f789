// The Add City sheet's fourth page: one GPS fix on a button press, shown in degrees and
// minutes, and the ten database cities nearest to it.
#pragma once

#include "addcity/add_city_ids.h"
#include "addcity/gps_fix_wait.h"
#include "addcity/nearest_cities.h"
#include "addcity/ppc_page_impl.h"
#include "addcity/scrolled_layout.h"

class CAddCityByGpsPropertyPage : public CPPCPageImpl<CAddCityByGpsPropertyPage>,
                                  public CGpsFixHandlers<CAddCityByGpsPropertyPage> {
 public:
  enum { IDD = IDD_ADDCITY_BY_GPS, MENU_ID = IDR_MENU_CANCEL };
  static constexpr LPCWSTR TITLE = u"By GPS";

  CAddCityByGpsPropertyPage();

  BEGIN_MSG_MAP(CAddCityByGpsPropertyPage)
    MESSAGE_HANDLER(WM_ADDCITY_AFTER_INIT, OnAfterInit)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    NOTIFY_HANDLER(IDC_RESULT_LIST, LVN_GETDISPINFOW, OnGetRowText)
    CHAIN_MSG_MAP(CGpsFixHandlers<CAddCityByGpsPropertyPage>)
    CHAIN_MSG_MAP(CPPCPageImpl<CAddCityByGpsPropertyPage>)
  END_MSG_MAP()

  LRESULT OnInitDialog();
  // The page's fields are filled by the fix, not typed: the input panel goes down each time the
  // page comes to the front, not only the first time.
  int OnSetActive() {
    RaiseInputPanel(m_hWnd, false);
    return CPPCPageImpl<CAddCityByGpsPropertyPage>::OnSetActive();
  }
  BOOL CommitSelection();
  // Shows a fix (degrees, north and east positive) and lists the cities nearest to it.
  void OnFixTaken(double latitude, double longitude);

 private:
  LRESULT OnAfterInit(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled);
  LRESULT OnVScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&) { return OnWindowVScroll(m_hWnd, wParam, lParam); }
  LRESULT OnGetRowText(int, LPNMHDR header, BOOL&);

  HWND m_list = nullptr;
  CNearestCities m_cities;
};

// Shows a position given in degrees in the degree and minute edits and the hemisphere lists.
void ShowPositionInDegrees(HWND dialog, double latitude, double longitude);
// Fills the degree signs and the hemisphere lists that the GPS page and the custom-city dialog
// share, with the labels behind the edits.
void SetUpPositionControls(HWND dialog);
// Shows a position in the degree and minute edits and the hemisphere lists.
void ShowPosition(HWND dialog, UINT latDegrees, UINT latMinutes, bool south, UINT lonDegrees, UINT lonMinutes, bool west);
