/*
 * Lets the user pick a city by country, then by state where the country needs one, from a virtual
 * list that `m_chooser` fills and names. Control runs as a cascade: `OnInitDialog` fills the
 * countries; a chosen country either fills the states (whose choice fills the cities) or fills the
 * cities directly. The list holds only a row count, and each row's text is asked of the chooser on
 * demand. `CommitSelection` hands the selected row to the chooser, which writes `m_chosenCity` and
 * the client config.
 */
#include "addcity/add_city_by_country_page.h"

#include "addcity/city_rows.h"
#include "addcity/screen_metrics.h"
#include "citydb/fast_db.h"
#include "config/client_config.h"
#include "handset/screen_helpers.h"

#include <algorithm>

CAddCityByCountryPropertyPage::CAddCityByCountryPropertyPage() : m_chooser(GetCitiesDatabase()) {}

LRESULT CAddCityByCountryPropertyPage::OnInitDialog() {
  m_countries = Item(IDC_COUNTRY);
  m_states = Item(IDC_STATE);
  m_list = Item(IDC_CITY_LIST);
  // `SetUpCityList` scales 96-dpi widths up by the screen dpi, so the pixel width is first scaled
  // down. At 192 dpi, 300 pixels becomes 150, which comes back as 300.
  const int width96 = MulDivRound(CountryCityColumnWidth(), 96, GetScreenDpiX());
  SetUpCityList(m_list, &width96, 1);
  // This runs before `FillCountries`, so the chooser has the client config when it picks the
  // country to preselect.
  m_chooser.LoadSettings(GetClientConfig());
  FillCountries();
  return TRUE;
}

void CAddCityByCountryPropertyPage::FillCountries() {
  const int selected = m_chooser.FillCountries();
  FillDropList(m_countries, m_chooser.GetCountryEntries(), selected);
  // With -1 nothing is selected, and the states and cities stay as they were.
  if (selected >= 0) OnCountryChanged();
}

void CAddCityByCountryPropertyPage::OnCountryChanged() {
  // `CB_GETCURSEL` gives -1 with nothing selected; it is clamped to the first country and set, so
  // the combo shows the country the chooser takes.
  int position = static_cast<int>(::SendMessageW(m_countries, CB_GETCURSEL, 0, 0));
  if (position < 0) position = 0;
  ::SendMessageW(m_countries, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
  // True means the country lists its cities by state: the label and combo are enabled only then.
  const bool byState = m_chooser.ChooseCountry(position);
  ::EnableWindow(Item(IDC_STATE_LABEL), byState);
  ::EnableWindow(m_states, byState);
  if (byState) {
    FillStates();
  } else {
    ::SendMessageW(m_states, CB_RESETCONTENT, 0, 0);
    FillCities();
  }
  ShowSelectedRow();
}

void CAddCityByCountryPropertyPage::FillStates() {
  const int selected = m_chooser.FillStates();
  FillDropList(m_states, m_chooser.GetStateEntries(), selected);
  if (selected >= 0) OnStateChanged();
  else FillCities();  // a country without states lists its cities directly
}

void CAddCityByCountryPropertyPage::OnStateChanged() {
  m_chooser.ChooseState(static_cast<int>(::SendMessageW(m_states, CB_GETCURSEL, 0, 0)));
  FillCities();
  ShowSelectedRow();
}

void CAddCityByCountryPropertyPage::FillCities() {
  const DWORD count = m_chooser.FillCities();
  // Virtual list: only the count is set, and row text comes from `OnGetRowText`.
  ListView_SetItemCount(m_list, static_cast<int>(count));
  const int row = m_chooser.TakePreselectedRow();
  if (row >= 0) {
    // For row 5 of 10, row 7 is made visible. For row 8 of 10, 10 is not below 10, so row 8 itself
    // is.
    ListView_SetItemState(m_list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Two rows below the city show too, when there are two.
    ListView_EnsureVisible(m_list, static_cast<DWORD>(row) + 2 < count ? row + 2 : row, FALSE);
  }
  // The count may add or drop the scroll bar, which changes the client width the column fills.
  FitOneColumn(m_list);
  ::InvalidateRect(m_list, nullptr, TRUE);
}

void CAddCityByCountryPropertyPage::ShowSelectedRow() {
  // Keeps the row the cities' fill selected in view; a fresh list shows from its top.
  const int row = GetSelectedListRow(m_list);
  if (row >= 0) ListView_EnsureVisible(m_list, row, FALSE);
}

BOOL CAddCityByCountryPropertyPage::CommitSelection() {
  const int row = GetSelectedListRow(m_list);
  // A row the chooser cannot commit counts as no selection.
  if (row < 0 || !m_chooser.Commit(static_cast<DWORD>(row), &m_chosenCity, &GetClientConfig())) {
    ShowPleaseSelectCity(m_hWnd);
    return FALSE;
  }
  return TRUE;
}

LRESULT CAddCityByCountryPropertyPage::OnGetRowText(int, LPNMHDR header, BOOL&) {
  // The single column is ignored.
  return AnswerRowText(header, [this](DWORD row, int) { return m_chooser.GetCityName(row); });
}

LRESULT CAddCityByCountryPropertyPage::OnListKey(int, LPNMHDR header, BOOL&) {
  const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(header);
  if (key->wVKey == VK_RETURN) {
    ConfirmThroughSheet();
    return 0;
  }
  // The search starts from the selected row, or -1 when none is selected.
  const int row = m_chooser.FindLetterRow(GetSelectedListRow(m_list), key->wVKey);
  if (row < 0) return 0;
  SelectListRow(m_list, row);
  return 1;
}

LRESULT CAddCityByCountryPropertyPage::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
  // FALSE lets the chained base map handle `WM_SIZE` too.
  handled = FALSE;
  // `WM_SIZE` can arrive before `OnInitDialog` has fetched the controls.
  if (!m_list) return 0;
  CScrolledLayout unscrolled(m_hWnd);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int margin = AddCityMargin();
  for (HWND combo : {m_countries, m_states}) {
    const RECT r = RectInParent(combo);
    ::MoveWindow(combo, r.left, r.top, std::max<int>(0, client.right - margin - r.left), DropListTotalHeight(), TRUE);
  }
  // The list and its "City:" label fill a short page scrolled to its end.
  FitListToPage(m_list, Item(IDC_CITY_LABEL), margin);
  // The list's new width is only known after it has been fitted.
  FitOneColumn(m_list);
  return 0;
}
