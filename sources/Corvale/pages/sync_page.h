// The Sync page: "Update on add", taken when the sheet is confirmed, and the button that starts
// the weather service's own options program.
#pragma once

#include "pages/option_page.h"

class CGlobalOptionsSyncPage : public CGlobalOptionsPage {
 public:
  CGlobalOptionsSyncPage();

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void StartServiceOptions();
  LRESULT OnHelp(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()

 private:
  bool m_updateOnAdd = false;
  // The page's second look record, around the base's.
  CDialogLook m_secondLook;
};
