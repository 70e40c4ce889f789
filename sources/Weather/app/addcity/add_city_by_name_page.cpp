#include "addcity/add_city_by_name_page.h"

#include "addcity/city_rows.h"
#include "addcity/edit_custom_city_dialog.h"
#include "addcity/screen_metrics.h"
#include "addcity/scrolled_layout.h"
#include "cities/custom_cities.h"
#include "cities/favorites_list.h"
#include "citydb/fast_db.h"
#include "handset/screen_helpers.h"
#include "text/text_helpers.h"

#include <win/menus.h>

#include <memory>

namespace {

const int kColumnWidths96[] = {90, 120};

// Shown in place of the list when a typed name begins no name of the database: the database
// lists only places of 1,000 people or more, so a smaller town is to be added by hand.
constexpr char16_t kNothingFoundHint[] =
    u"No city found. The list holds places of 1,000 people or more: add a smaller place with "
    u"\"Custom\".";

}  // namespace

CAddCityByNamePropertyPage::CAddCityByNamePropertyPage() : m_search(GetCitiesDatabase(), &GetCustomCitiesList()) {}

LRESULT CAddCityByNamePropertyPage::OnInitDialog() {
  m_edit = Item(IDC_SEARCH_EDIT);
  m_list = Item(IDC_RESULT_LIST);
  m_hint = Item(IDC_NOTHING_FOUND_HINT);
  ::SetWindowTextW(m_hint, LocalizeText(kNothingFoundHint));
  SetUpCityList(m_list, kColumnWidths96, 2);
  if (IsSquareScreen()) m_searchField.Attach(m_edit);
  else CreateSipPref(m_hWnd);  // the panel follows the focus: up in the edit
  GetCustomCitiesList().Load();
  ::SetWindowTextW(m_edit, u"");
  Search();
  Layout();
  if (!IsSquareScreen()) RaiseInputPanel(m_hWnd, true);
  return TRUE;
}

void CAddCityByNamePropertyPage::Search() {
  WCHAR text[256] = {};
  ::GetWindowTextW(m_edit, text, 256);
  const DWORD rows = m_search.Search(text);
  RefillList(m_list, rows, 1, NameCountryColumnWidth());
  // The list's first row gives the height its rows are laid out by.
  if (rows > 0 && !m_layout.KnowsRowHeight()) Layout();
  // An empty list says nothing about why: with a name typed and nothing found, the hint stands
  // where the list was.
  const bool nothingFound = rows == 0 && text[0] != 0;
  ::ShowWindow(m_list, nothingFound ? SW_HIDE : SW_SHOW);
  ::ShowWindow(m_hint, nothingFound ? SW_SHOW : SW_HIDE);
}

BOOL CAddCityByNamePropertyPage::CommitSelection() {
  const int row = GetSelectedListRow(m_list);
  if (row < 0 || !m_search.FillCity(static_cast<DWORD>(row), &m_chosenCity)) {
    ShowPleaseSelectCity(m_hWnd);
    return FALSE;
  }
  return TRUE;
}

LRESULT CAddCityByNamePropertyPage::OnSearchEdited(WORD, WORD, HWND, BOOL&) {
  Search();
  return 0;
}

LRESULT CAddCityByNamePropertyPage::OnNewCustomCity(WORD, WORD, HWND, BOOL&) {
  std::unique_ptr<CQorCity> city(GetCustomCitiesList().CreateCity());
  if (!city) return 0;
  // A name typed here and not found is the name of the place to add: the dialog starts with it.
  WCHAR typed[256] = {};
  ::GetWindowTextW(m_edit, typed, 256);
  city->Name = TrimWhitespace(CString(typed));
  ::SetWindowTextW(m_edit, u"");
  if (RunEditCustomCityDialog(city.get(), ::GetActiveWindow()) == IDOK && GetCustomCitiesList().Add(city.get()))
    city.release();
  Search();
  return 0;
}

LRESULT CAddCityByNamePropertyPage::OnGetRowText(int, LPNMHDR header, BOOL&) {
  return AnswerRowText(header, [this](DWORD row, int column) { return m_search.GetRowText(row, column); });
}

LRESULT CAddCityByNamePropertyPage::OnRowGesture(int, LPNMHDR header, BOOL&) {
  // Only a custom city's row, and only while nothing is typed, has a menu to hold for; the held
  // row becomes the selected one.
  const auto* gesture = reinterpret_cast<const NMRGINFO*>(header);
  LVHITTESTINFO hit{};
  hit.pt = gesture->ptAction;
  const int row = static_cast<int>(::SendMessageW(m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (row < 0 || !(hit.flags & LVHT_ONITEMLABEL) || !m_search.IsCustomRow(static_cast<DWORD>(row))) return 1;
  SelectListRow(m_list, row);
  return 0;
}

LRESULT CAddCityByNamePropertyPage::OnRowMenu(int, LPNMHDR header, BOOL&) {
  const int row = GetSelectedListRow(m_list);
  if (row < 0 || !m_search.IsCustomRow(static_cast<DWORD>(row))) return 0;
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return 0;
  ::AppendMenuW(menu, MF_STRING, IDM_EDIT_CUSTOM_CITY, LocalizeText(u"Edit..."));
  ::AppendMenuW(menu, MF_STRING, IDM_DELETE_CUSTOM_CITY, LocalizeText(u"Delete"));
  const POINT at = reinterpret_cast<const NMRGINFO*>(header)->ptAction;  // on the screen
  HWND owner = ::GetWindow(Sheet(), GW_OWNER);
  const UINT command = static_cast<UINT>(::TrackPopupMenuEx(menu, TPM_RETURNCMD, at.x, at.y, owner ? owner : m_hWnd, nullptr));
  ::DestroyMenu(menu);
  if (command == IDM_EDIT_CUSTOM_CITY) EditCustomCity(row);
  else if (command == IDM_DELETE_CUSTOM_CITY) DeleteCustomCity(row);
  return 0;
}

void CAddCityByNamePropertyPage::EditCustomCity(int index) {
  CQorCity* city = GetCustomCitiesList().GetAt(index);
  if (!city || RunEditCustomCityDialog(city, ::GetActiveWindow()) != IDOK) return;
  GetCustomCitiesList().SaveCity(city);
  GetFavoritesList().Load();  // a favourite made from the city shows the change
  Search();
}

void CAddCityByNamePropertyPage::DeleteCustomCity(int index) {
  CQorCity* city = GetCustomCitiesList().GetAt(index);
  if (!city) return;
  const DWORD id = city->id;
  CString question;
  question.Format(LocalizeText(GetFavoritesList().FindById(id)
                                   ? u"Are you sure you want to remove custom city \"%s\"? This city will be removed from your favorites list, too."
                                   : u"Are you sure you want to remove custom city \"%s\"?"),
                  static_cast<LPCWSTR>(city->Name));
  if (ShowExclamation(m_hWnd, question, MB_YESNO) != IDYES) return;
  GetCustomCitiesList().Remove(index);
  GetFavoritesList().RemoveById(id);
  Search();
}

LRESULT CAddCityByNamePropertyPage::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
  Layout();
  handled = FALSE;
  return 0;
}

LRESULT CAddCityByNamePropertyPage::OnVScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  return OnWindowVScroll(m_hWnd, wParam, lParam);
}

void CAddCityByNamePropertyPage::Layout() {
  if (!m_list) return;
  {
    CScrolledLayout unscrolled(m_hWnd);
    m_titleBandShown = m_layout.Apply(m_hWnd, m_edit, m_list, m_hint);
  }
  FitTwoColumns(m_list, 1, NameCountryColumnWidth());
  ::InvalidateRect(m_hWnd, nullptr, TRUE);  // the title band comes or goes
}
