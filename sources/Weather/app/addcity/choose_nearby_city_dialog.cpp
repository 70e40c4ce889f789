/*
 * Runs the dialog that lists cities near a custom city. OnInitDialog collects the candidates into
 * a list that holds only a row count and asks for each row's text through LVN_GETDISPINFO. It then
 * posts itself a message, so the soft-key bar and the list's size are set once the dialog shows. A
 * tap on a row or OK ends the dialog with m_chosenId set, and the caller must set m_customCity
 * before the dialog runs.
 */
#include "addcity/choose_nearby_city_dialog.h"

#include "addcity/city_rows.h"
#include "citydb/fast_db.h"
#include "handset/screen_helpers.h"

#include <win/list_view.h>

CChooseNearbyCityDlg::CChooseNearbyCityDlg() : m_candidates(GetCitiesDatabase()) {}

LRESULT CChooseNearbyCityDlg::OnInitDialog() {
  m_list = Item(IDC_CITY_LIST);
  // Without a custom city or a list there is nothing to offer, so the dialog ends as cancelled.
  if (!m_customCity || !m_list) {
    ::EndDialog(m_hWnd, IDCANCEL);
    return FALSE;
  }
  const int width96 = 120;
  SetUpCityList(m_list, &width96, 1);
  // Collect returns the number of candidates; the list is given only that count.
  ListView_SetItemCount(m_list, static_cast<int>(m_candidates.Collect(*m_customCity)));
  ::PostMessageW(m_hWnd, WM_ADDCITY_AFTER_INIT, 0, 0);
  ::SetFocus(m_list);
  return FALSE;
}

LRESULT CChooseNearbyCityDlg::OnAfterInit(UINT, WPARAM, LPARAM, BOOL&) {
  // The panel is lowered only when the bar was made.
  if (CreateCancelBar()) RaiseInputPanel(m_hWnd, false);
  // The dialog took the screen's width before its list was known (its sizes came while it was
  // made): the list is fitted to the dialog now, and its names' column to the list.
  BOOL handled = FALSE;
  OnSize(WM_SIZE, 0, 0, handled);
  return 0;
}

void CChooseNearbyCityDlg::Choose(int row) {
  // A tap on no row (-1) or on a row without a city id does nothing, and the dialog stays open.
  const DWORD id = row >= 0 ? m_candidates.CityIdAt(static_cast<DWORD>(row)) : 0;
  if (!id) return;
  m_chosenId = id;
  ::EndDialog(m_hWnd, IDOK);
}

void CChooseNearbyCityDlg::OnOK() {
  const int row = GetSelectedListRow(m_list);
  // OK with no selection, or on a row that has no city, shows the message and leaves the dialog
  // open.
  if (row < 0 || !m_candidates.CityIdAt(static_cast<DWORD>(row))) {
    ShowPleaseSelectCity(m_hWnd);
    return;
  }
  RaiseInputPanel(m_hWnd, false);
  Choose(row);
}

LRESULT CChooseNearbyCityDlg::OnRowTapped(int, LPNMHDR header, BOOL&) {
  Choose(reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem);
  return 0;
}

LRESULT CChooseNearbyCityDlg::OnGetRowText(int, LPNMHDR header, BOOL&) {
  return AnswerRowText(header, [this](DWORD row, int) { return m_candidates.GetRowText(row); });
}

LRESULT CChooseNearbyCityDlg::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  if (!m_list) return 0;
  StretchListToWholeRows(m_list, ScaleY(5));
  FitOneColumn(m_list);
  return 0;
}
