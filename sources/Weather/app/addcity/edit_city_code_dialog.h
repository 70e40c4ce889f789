// The dialog in which the user types the code by which one weather source knows a city.
#pragma once

#include "addcity/add_city_ids.h"
#include "addcity/ppc_dialog_impl.h"

class CEditCityCodeDlg : public CPPCDialogImpl<CEditCityCodeDlg> {
 public:
  enum { IDD = IDD_EDIT_CITY_CODE };
  static constexpr LPCWSTR HELP_TOPIC = u"weather_editcode";

  BEGIN_MSG_MAP(CEditCityCodeDlg)
    MESSAGE_HANDLER(WM_ADDCITY_AFTER_INIT, OnAfterInit)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    CHAIN_MSG_MAP(CPPCDialogImpl<CEditCityCodeDlg>)
  END_MSG_MAP()

  LRESULT OnInitDialog();
  void OnOK();

  CString m_code;

 private:
  LRESULT OnAfterInit(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled);
};

// Lets the user edit the code; true with the edited text (empty included) when confirmed, the
// code unchanged otherwise.
bool EditCityCode(CString& code);
