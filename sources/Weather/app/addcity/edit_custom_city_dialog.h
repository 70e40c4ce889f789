// The dialog in which the user describes a city of their own (name, country, state, time zone,
// position) and then picks a database city near it; the same dialog renames a favourite.
#pragma once

#include "addcity/add_city_ids.h"
#include "addcity/custom_city_form.h"
#include "addcity/gps_fix_wait.h"
#include "addcity/ppc_dialog_impl.h"
#include "addcity/scrolled_layout.h"

class CQorCity;

class CEditCustomCityDlg : public CPPCDialogImpl<CEditCustomCityDlg>, public CGpsFixHandlers<CEditCustomCityDlg> {
 public:
  enum { IDD = IDD_EDIT_CUSTOM_CITY };
  static constexpr LPCWSTR HELP_TOPIC = u"custom_city";

  CEditCustomCityDlg();

  BEGIN_MSG_MAP(CEditCustomCityDlg)
    MESSAGE_HANDLER(WM_ADDCITY_AFTER_INIT, OnAfterInit)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    COMMAND_HANDLER(IDC_COUNTRY, CBN_SELCHANGE, OnCountryChosen)
    COMMAND_HANDLER(IDC_TIMEZONE, CBN_SELCHANGE, OnZoneChosen)
    CHAIN_MSG_MAP(CGpsFixHandlers<CEditCustomCityDlg>)
    CHAIN_MSG_MAP(CPPCDialogImpl<CEditCustomCityDlg>)
  END_MSG_MAP()

  LRESULT OnInitDialog();
  void OnOK();
  BOOL Validate();
  // A fix fills the position and, for a city of the user's own, the country, state and zone the
  // position lies in (those of the database city nearest to it).
  void OnFixTaken(double latitude, double longitude);

  CQorCity* m_city = nullptr;  // the caller's
  bool m_favouriteEdit = false;
  CString m_label;

 private:
  LRESULT OnAfterInit(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled);
  // The row labels end in a colon alike and are as wide as the widest of them needs; what
  // stands right of them moves over when they need more room than the template gave.
  void FitLabels();
  LRESULT OnVScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&) { return OnWindowVScroll(m_hWnd, wParam, lParam); }
  LRESULT OnCountryChosen(WORD, WORD, HWND, BOOL&);
  LRESULT OnZoneChosen(WORD, WORD, HWND, BOOL&) { m_userChoseZone = true; return 0; }
  void FillCountries();
  void FillStates(DWORD stateId);
  void SelectCountryTimezone();
  void PlaceInCountryOf(const BYTE* city);
  void ShowCity();
  CString ItemText(int id) const;
  int Selection(int id) const;

  CCustomCityForm m_form;
  bool m_userChoseZone = false;
};

// Runs the dialog for a city; IDOK when the city was changed.
INT_PTR RunEditCustomCityDialog(CQorCity* city, HWND owner);
// Renames the favourite at the index through the dialog; true when it changed.
bool EditFavourite(int index);
