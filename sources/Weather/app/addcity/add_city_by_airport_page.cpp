#include "addcity/add_city_by_airport_page.h"

#include "addcity/city_rows.h"
#include "addcity/screen_metrics.h"
#include "addcity/scrolled_layout.h"
#include "handset/screen_helpers.h"

namespace {

const int kColumnWidths96[] = {90, 120};

// Shown in place of the list when a typed code begins no airport's code: airports are found by
// their codes, not by their names or their cities'.
constexpr char16_t kNothingFoundHint[] = u"No airport found. Type the start of an airport's three- or four-letter code, such as JFK or KJFK.";

}  // namespace

int CAddCityByAirportPropertyPage::CodeColumnWidth() const {
  // Four letters must show whole, however large the list's font is.
  return std::max(AirportCodeColumnWidth(), ColumnWidthFor(m_list, u"WWWW"));
}

CAddCityByAirportPropertyPage::CAddCityByAirportPropertyPage() : m_search(GetCitiesDatabase()) {}

LRESULT CAddCityByAirportPropertyPage::OnInitDialog() {
  m_edit = Item(IDC_SEARCH_EDIT);
  m_list = Item(IDC_RESULT_LIST);
  m_hint = Item(IDC_NOTHING_FOUND_HINT);
  ::SetWindowTextW(m_hint, LocalizeText(kNothingFoundHint));
  SetUpCityList(m_list, kColumnWidths96, 2);
  if (IsSquareScreen()) m_searchField.Attach(m_edit);
  else CreateSipPref(m_hWnd);  // the panel follows the focus: up in the edit
  ::SetWindowTextW(m_edit, u"");
  Search();
  Layout();
  if (!IsSquareScreen()) RaiseInputPanel(m_hWnd, true);
  return TRUE;
}

void CAddCityByAirportPropertyPage::Search() {
  WCHAR text[256] = {};
  ::GetWindowTextW(m_edit, text, 256);
  const DWORD rows = m_search.Search(text);
  RefillList(m_list, rows, 0, CodeColumnWidth());
  // The list's first row gives the height its rows are laid out by.
  if (rows > 0 && !m_layout.KnowsRowHeight()) Layout();
  // As on By Name: a typed code that finds nothing says why where the list was.
  const bool nothingFound = rows == 0 && text[0] != 0;
  ::ShowWindow(m_list, nothingFound ? SW_HIDE : SW_SHOW);
  ::ShowWindow(m_hint, nothingFound ? SW_SHOW : SW_HIDE);
}

BOOL CAddCityByAirportPropertyPage::CommitSelection() {
  const int row = GetSelectedListRow(m_list);
  if (row < 0 || !m_search.FillCity(static_cast<DWORD>(row), &m_chosenCity)) {
    ShowPleaseSelectCity(m_hWnd);
    return FALSE;
  }
  return TRUE;
}

LRESULT CAddCityByAirportPropertyPage::OnGetRowText(int, LPNMHDR header, BOOL&) {
  return AnswerRowText(header, [this](DWORD row, int column) { return m_search.GetRowText(row, column); });
}

LRESULT CAddCityByAirportPropertyPage::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  Layout();
  return 0;
}

// As on the By Name page: the edit over the list, which reaches down to the page's bottom.
void CAddCityByAirportPropertyPage::Layout() {
  if (!m_list) return;
  {
    CScrolledLayout unscrolled(m_hWnd);
    m_titleBandShown = m_layout.Apply(m_hWnd, m_edit, m_list, m_hint);
  }
  FitTwoColumns(m_list, 0, CodeColumnWidth());
  ::InvalidateRect(m_hWnd, nullptr, TRUE);  // the title band comes or goes
}

LRESULT CAddCityByAirportPropertyPage::OnVScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  return OnWindowVScroll(m_hWnd, wParam, lParam);
}
