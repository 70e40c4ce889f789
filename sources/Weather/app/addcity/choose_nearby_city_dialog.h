// The dialog that asks which database city lies near a custom city: the candidates of its
// state or country, nearest first when the custom city has a position.
#pragma once

#include "addcity/add_city_ids.h"
#include "addcity/nearby_cities.h"
#include "addcity/ppc_dialog_impl.h"

class CChooseNearbyCityDlg : public CPPCDialogImpl<CChooseNearbyCityDlg> {
 public:
  enum { IDD = IDD_CHOOSE_NEARBY_CITY };
  static constexpr LPCWSTR HELP_TOPIC = u"choose_nearby_city";

  CChooseNearbyCityDlg();

  BEGIN_MSG_MAP(CChooseNearbyCityDlg)
    MESSAGE_HANDLER(WM_ADDCITY_AFTER_INIT, OnAfterInit)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    NOTIFY_HANDLER(IDC_CITY_LIST, LVN_GETDISPINFOW, OnGetRowText)
    NOTIFY_HANDLER(IDC_CITY_LIST, NM_CLICK, OnRowTapped)
    CHAIN_MSG_MAP(CPPCDialogImpl<CChooseNearbyCityDlg>)
  END_MSG_MAP()

  LRESULT OnInitDialog();
  void OnOK();

  const CQorCity* m_customCity = nullptr;  // the caller's
  DWORD m_chosenId = 0;

 private:
  LRESULT OnAfterInit(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled);
  LRESULT OnGetRowText(int, LPNMHDR header, BOOL&);
  LRESULT OnRowTapped(int, LPNMHDR header, BOOL&);
  void Choose(int row);

  HWND m_list = nullptr;
  CNearbyCities m_candidates;
};
