/*
 * Fills the degree-and-minute position controls, which are shared with the custom-city dialog, and
 * runs the GPS page that lists the cities nearest a fix. A fix arrives through the chained
 * `CGpsFixHandlers` as `OnFixTaken`. That call shows the position, re-sorts `m_cities` from the
 * fixed point and sets the virtual list's row count; row text then comes from `m_cities` on
 * demand. `CommitSelection` maps the selected row to a city id and fills `m_chosenCity` from the
 * database. `OnDestroy` cancels the fix wait before closing the GPS.
 */
#include "addcity/add_city_by_gps_page.h"

#include "addcity/city_rows.h"
#include "addcity/screen_metrics.h"
#include "citydb/fast_db.h"
#include "handset/screen_helpers.h"
#include "gps/gps_reader.h"

namespace {

const int kColumnWidth96 = 200;

void SetNumber(HWND dialog, int id, UINT value) {
  WCHAR text[16];
  // The largest `UINT` has 10 digits, so 16 characters fit.
  swprintf(text, 16, u"%u", value);
  SetDlgItemTextW(dialog, id, text);
}

}  // namespace

void SetUpPositionControls(HWND dialog) {
  for (int id : {IDC_LATITUDE_DEGREE_SIGN, IDC_LONGITUDE_DEGREE_SIGN}) {
    SetDlgItemTextW(dialog, id, u"\u00B0");
    // The degree signs go to the bottom of the z-order, behind the edits.
    SetWindowPos(GetDlgItem(dialog, id), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  const HWND latitude = GetDlgItem(dialog, IDC_LATITUDE_HEMISPHERE), longitude = GetDlgItem(dialog, IDC_LONGITUDE_HEMISPHERE);
  SendMessageW(latitude, CB_RESETCONTENT, 0, 0);
  // Index order matters: `ShowPosition` selects 0 for N or W and 1 for S or E.
  SendMessageW(latitude, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"N"));
  SendMessageW(latitude, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"S"));
  SendMessageW(longitude, CB_RESETCONTENT, 0, 0);
  SendMessageW(longitude, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"W"));
  SendMessageW(longitude, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"E"));
}

void ShowPosition(HWND dialog, UINT latDegrees, UINT latMinutes, bool south, UINT lonDegrees, UINT lonMinutes, bool west) {
  SetNumber(dialog, IDC_LATITUDE_DEGREES, latDegrees);
  SetNumber(dialog, IDC_LATITUDE_MINUTES, latMinutes);
  SetNumber(dialog, IDC_LONGITUDE_DEGREES, lonDegrees);
  SetNumber(dialog, IDC_LONGITUDE_MINUTES, lonMinutes);
  SendDlgItemMessageW(dialog, IDC_LATITUDE_HEMISPHERE, CB_SETCURSEL, south ? 1 : 0, 0);
  // Here west maps to 0 ("W") and east to 1 ("E"), the reverse of the latitude test.
  SendDlgItemMessageW(dialog, IDC_LONGITUDE_HEMISPHERE, CB_SETCURSEL, west ? 0 : 1, 0);
}

CAddCityByGpsPropertyPage::CAddCityByGpsPropertyPage() : m_cities(GetCitiesDatabase()) {}

LRESULT CAddCityByGpsPropertyPage::OnInitDialog() {
  m_list = Item(IDC_RESULT_LIST);
  SetUpCityList(m_list, &kColumnWidth96, 1);
  SetUpPositionControls(m_hWnd);
  // The position controls only show the fix and take no typing.
  for (int id : {IDC_LATITUDE_DEGREES, IDC_LONGITUDE_DEGREES, IDC_LATITUDE_MINUTES, IDC_LONGITUDE_MINUTES,
                 IDC_LATITUDE_HEMISPHERE, IDC_LONGITUDE_HEMISPHERE})
    ::EnableWindow(Item(id), FALSE);
  // The list stays empty until a fix arrives.
  ListView_SetItemCount(m_list, 0);
  ::PostMessageW(m_hWnd, WM_ADDCITY_AFTER_INIT, 0, 0);
  return TRUE;
}

LRESULT CAddCityByGpsPropertyPage::OnAfterInit(UINT, WPARAM, LPARAM, BOOL&) {
  RaiseInputPanel(m_hWnd, false);
  return 0;
}

void ShowPositionInDegrees(HWND dialog, double latitude, double longitude) {
  const DEGREES_MINUTES lat = SplitDegrees(latitude), lon = SplitDegrees(longitude);
  // Negative means south or west. A longitude of -0.1 has `negative` set, so the longitude list
  // shows "W".
  ShowPosition(dialog, lat.degrees, lat.minutes, lat.negative, lon.degrees, lon.minutes, lon.negative);
}

void CAddCityByGpsPropertyPage::OnFixTaken(double latitude, double longitude) {
  ShowPositionInDegrees(m_hWnd, latitude, longitude);
  m_cities.SortFrom(ArcPointFromDegrees(latitude, longitude));
  // A fixed column of -1 makes `RefillList` fit the single column, so the width of 0 is unused.
  RefillList(m_list, NEAREST_CITY_ROWS, -1, 0);
}

LRESULT CAddCityByGpsPropertyPage::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  // The pending wait is cancelled before the GPS is closed.
  m_wait.Cancel();
  GpsClose();
  // FALSE passes `WM_DESTROY` on to the chained maps.
  handled = FALSE;
  return 0;
}

BOOL CAddCityByGpsPropertyPage::CommitSelection() {
  const int row = GetSelectedListRow(m_list);
  // An id of 0 stands for "no city", whether no row is selected or the row has no city.
  const DWORD id = row >= 0 ? m_cities.CityIdAt(static_cast<DWORD>(row)) : 0;
  if (!id || !FillCityFromDatabase(GetCitiesDatabase(), id, &m_chosenCity)) {
    ShowPleaseSelectCity(m_hWnd);
    return FALSE;
  }
  return TRUE;
}

LRESULT CAddCityByGpsPropertyPage::OnGetRowText(int, LPNMHDR header, BOOL&) {
  return AnswerRowText(header, [this](DWORD row, int) { return m_cities.GetRowText(row); });
}

LRESULT CAddCityByGpsPropertyPage::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  if (!m_list) return 0;
  CScrolledLayout unscrolled(m_hWnd);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The button and hemisphere lists stop 5 scaled units short of the right edge.
  const int margin = ScaleY(5);
  const HWND button = Item(IDC_GET_GPS_LOCATION);
  const RECT b = RectInParent(button);
  ::MoveWindow(button, b.left, b.top, std::max<int>(0, client.right - margin - b.left), b.bottom - b.top, TRUE);
  for (int id : {IDC_LATITUDE_HEMISPHERE, IDC_LONGITUDE_HEMISPHERE}) {
    const RECT r = RectInParent(Item(id));
    ::MoveWindow(Item(id), r.left, r.top, std::max<int>(0, client.right - margin - r.left), DropListTotalHeight(), TRUE);
  }
  // With no label given, the list's own top is used as the top to keep.
  FitListToPage(m_list, nullptr, AddCityMargin());
  FitOneColumn(m_list);
  return 0;
}
