// The options program's modal sheet: its tabs stay on one row, help asked of the sheet goes to
// the page in front, and a page's OK or cancel step marks it done.
#pragma once

#include <app_framework.h>

class CTranscriberFriendlyPropertySheet : public CPropertySheet {
 public:
  CTranscriberFriendlyPropertySheet(LPCWSTR caption, CWnd* parent, UINT startPage);

  void SetDone() { m_done = true; }
  bool IsDone() const { return m_done; }

  BOOL OnInitDialog() override;

 protected:
  LRESULT OnHelp(WPARAM, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  bool m_done = false;
};
