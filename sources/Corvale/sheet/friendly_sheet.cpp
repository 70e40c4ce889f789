/*
 * Changes the framework sheet in two ways: once the base has built the tab control, it turns off
 * the multi-line tab style, and it forwards help requests to the page in front.
 */
#include "sheet/friendly_sheet.h"

#include <win/tab_control.h>

namespace {

constexpr LONG kMultiLineTabs = 0x200;

}  // namespace

BEGIN_MESSAGE_MAP(CTranscriberFriendlyPropertySheet, CPropertySheet)
  ON_MESSAGE(WM_HELP, OnHelp)
END_MESSAGE_MAP()

CTranscriberFriendlyPropertySheet::CTranscriberFriendlyPropertySheet(LPCWSTR caption, CWnd* parent, UINT startPage)
    : CPropertySheet(caption, parent, startPage) {}

BOOL CTranscriberFriendlyPropertySheet::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  // This runs after the base setup, because the tab control only exists once that setup is done.
  if (HWND tabs = GetTabControl()) SetWindowLongW(tabs, GWL_STYLE, GetWindowLongW(tabs, GWL_STYLE) & ~kMultiLineTabs);
  return result;
}

LRESULT CTranscriberFriendlyPropertySheet::OnHelp(WPARAM, LPARAM lParam) {
  // The help parameter goes on to the page in front only if that page has a window. The sheet
  // reports the request as handled either way.
  if (CPropertyPage* page = GetActivePage(); page && page->m_hWnd) page->SendMessage(WM_HELP, 0, lParam);
  return TRUE;
}
