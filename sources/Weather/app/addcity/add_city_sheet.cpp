#include "addcity/add_city_sheet.h"

#include "addcity/add_city_command.h"
#include "addcity/city_name_search.h"
#include "cities/favorites_list.h"
#include "handset/dialog_fonts.h"
#include "handset/dialog_helpers.h"
#include "localizer/localizer.h"

#include <win/controls.h>

namespace {

HRESULT LastErrorResult() {
  const DWORD error = GetLastError();
  return static_cast<HRESULT>(error) <= 0 ? static_cast<HRESULT>(error) : HRESULT_FROM_WIN32(error);
}

HWND CreateBar(HWND owner, UINT menuId, DWORD flags) {
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = owner;
  info.dwFlags = flags;
  info.nToolBarId = menuId;
  info.hInstRes = CLibraryModule::GetResourceInstance();
  return SHCreateMenuBar(&info) ? info.hwndMB : nullptr;
}

}  // namespace

CAddCityPropertySheet::CAddCityPropertySheet(LPCWSTR title, HWND owner)
    : CPropertySheetImpl<CAddCityPropertySheet>(nullptr, 0, owner), m_owner(owner) {
  SetTitle(LocalizeText(title));
  AddPage(m_byName);
  AddPage(m_byCountry);
  AddPage(m_byAirport);
  AddPage(m_byGps);
}

const CQorCity* CAddCityPropertySheet::ChosenCityOf(int page) const {
  switch (page) {
    case 0: return &m_byName.GetChosenCity();
    case 1: return &m_byCountry.GetChosenCity();
    case 2: return &m_byAirport.GetChosenCity();
    case 3: return &m_byGps.GetChosenCity();
    default: return nullptr;
  }
}

INT_PTR CAddCityPropertySheet::Run(CQorCity& city) {
  SetActivePage(m_confirmedPage);
  m_failure = S_OK;
  const INT_PTR result = DoModal(m_owner);
  // However the sheet closed (confirmed, cancelled, or by a soft key while a page held the
  // panel up), the input panel goes down with it: left up it covers the bottom of every screen
  // and their soft keys, and the device keeps it up for the next program too.
  RaiseInputPanel(m_owner, false);
  if (m_failure != S_OK) throw CAddCitySheetError{m_failure};
  const CQorCity* chosen = ChosenCityOf(m_confirmedPage);
  if (!chosen) return 2;
  if (result == IDOK) CopyCity(*chosen, &city);
  return result;
}

LRESULT CAddCityPropertySheet::OnOK(WORD, WORD, HWND, BOOL& handled) {
  m_confirmedPage = GetActiveIndex();
  BOOL committed = TRUE;
  switch (m_confirmedPage) {
    case 0: committed = m_byName.CommitSelection(); break;
    case 1: committed = m_byCountry.CommitSelection(); break;
    case 2: committed = m_byAirport.CommitSelection(); break;
    case 3: committed = m_byGps.CommitSelection(); break;
    default: break;
  }
  // A city already followed is said so over the sheet, which stays for another choice.
  if (committed) {
    const CQorCity* chosen = ChosenCityOf(m_confirmedPage);
    if (chosen && chosen->id != 0 && GetFavoritesList().FindById(chosen->id)) {
      ShowExclamation(m_hWnd, LoadLocalizedString(IDS_SAME_CITY_TWICE));
      committed = FALSE;
    }
  }
  // Committed: the sheet's own handling closes it with OK. The panel goes down with it, as on
  // Cancel: left up it would cover the soft keys of the screen the sheet returns to.
  if (committed) RaiseInputPanel(m_hWnd, false);
  handled = committed ? FALSE : TRUE;
  return 0;
}

void CAddCityPropertySheet::SetMenuBar(UINT menuId) {
  m_menuId = menuId;
  if (m_menuBar) ::DestroyWindow(m_menuBar);
  m_menuBar = CreateBar(m_hWnd, menuId, SHCMBF_HMENU);
  if (!m_menuBar) {
    // Nothing can be chosen without the soft keys: the sheet closes, and Run reports why
    // (thrown from here it would have to cross the sheet's own window procedure).
    m_failure = LastErrorResult();
    ::PostMessageW(m_hWnd, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  GetLocalizer().LocalizeMenuBar(m_menuBar, TRUE);
  FitToWorkArea(m_hWnd);
  ::UpdateWindow(m_menuBar);
}

LRESULT CAddCityPropertySheet::OnSetMenuBar(UINT, WPARAM wParam, LPARAM, BOOL&) {
  if (static_cast<UINT>(wParam) != m_menuId) SetMenuBar(static_cast<UINT>(wParam));
  return 0;
}

LRESULT CAddCityPropertySheet::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
  // The tabs go along the top: the pages raise and lower the input panel (By Name up, By GPS
  // down), and a strip along the bottom would move with it, under the pen that chose the page.
  if (HWND tabs = GetTabControl()) {
    ::SetWindowLongW(tabs, GWL_STYLE, ::GetWindowLongW(tabs, GWL_STYLE) & ~TCS_BOTTOM);
    ::SendMessageW(m_hWnd, WM_SIZE, 0, 0);
  }
  m_menuBar = CreateBar(m_hWnd, 0, SHCMBF_EMPTYBAR);
  GetLocalizer().LocalizeDialog(m_hWnd);
  if (m_menuBar) GetLocalizer().LocalizeMenuBar(m_menuBar, TRUE);
  FitToWorkArea(m_hWnd);
  // The sheet keeps the program's window usable behind it.
  if (m_owner) ::EnableWindow(m_owner, TRUE);
  handled = FALSE;
  return 0;
}

LRESULT CAddCityPropertySheet::OnActivate(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  if (LOWORD(wParam) != WA_INACTIVE && !m_fontsApplied) {
    m_fontsApplied = true;
    InitDialogControls(GetDialogFonts(), m_hWnd, FALSE);
  }
  handled = FALSE;
  return 0;
}

LRESULT CAddCityPropertySheet::OnSettingChange(UINT, WPARAM, LPARAM, BOOL& handled) {
  // The input panel went up or down: the sheet follows the work area it leaves.
  FitToWorkArea(m_hWnd);
  handled = FALSE;
  return 0;
}

LRESULT CAddCityPropertySheet::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  // The tab control loses the shared dialog font; the font itself stays for the next sheet.
  if (HWND tabs = GetTabControl()) SetWindowFont(tabs, nullptr, FALSE);
  m_fontsApplied = false;
  m_menuBar = nullptr;
  m_menuId = 0;
  handled = FALSE;
  return 0;
}

CFavoriteCity* AddCityThroughSheet(HWND owner) {
  try {
    return AddCityToFavorites([owner](CFavoriteCity& city) {
      CAddCityPropertySheet sheet(u"Add City", owner);
      return sheet.Run(city);
    });
  } catch (const CAddCitySheetError&) {
    return nullptr;  // the sheet could not run: nothing was chosen
  }
}
