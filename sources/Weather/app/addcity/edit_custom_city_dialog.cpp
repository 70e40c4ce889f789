/*
 * Runs the dialog that creates a user's own city or edits a favourite. CCustomCityForm supplies
 * the zone, country and state lists and the validation. The country choice drives the state list
 * and, until a zone is set, the zone. On OK, a valid entry goes to a nearby-city chooser whose
 * choice becomes the city's neighbour. A GPS fix fills the position and moves the country, state
 * and zone to those of the nearest database city. EditFavourite runs the dialog on a copy and
 * writes it back only if the favourite still exists.
 */
#include "addcity/edit_custom_city_dialog.h"

#include "addcity/add_city_by_gps_page.h"
#include "addcity/choose_nearby_city_dialog.h"
#include "addcity/city_distance.h"
#include "addcity/nearest_cities.h"
#include "addcity/screen_metrics.h"
#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "handset/screen_helpers.h"
#include "text/text_helpers.h"

#include <algorithm>
#include <vector>

CEditCustomCityDlg::CEditCustomCityDlg() : m_form(GetCitiesDatabase()) {}

CString CEditCustomCityDlg::ItemText(int id) const {
  WCHAR text[256] = {};
  ::GetDlgItemTextW(m_hWnd, id, text, 256);
  return text;
}

// CB_GETCURSEL returns -1 with no selection, which the form reads as none.
int CEditCustomCityDlg::Selection(int id) const {
  return static_cast<int>(::SendDlgItemMessageW(m_hWnd, id, CB_GETCURSEL, 0, 0));
}

LRESULT CEditCustomCityDlg::OnInitDialog() {
  SetUpPositionControls(m_hWnd);
  m_form.FillTimezones();
  // A city that has its zone keeps it; a new one follows its country's until the user picks one.
  m_userChoseZone = m_city && m_city->TimezoneID != 0;
  // A new city starts at position 0, the first zone in sort order.
  FillDropList(Item(IDC_TIMEZONE), m_form.GetTimezoneEntries(), m_city ? m_form.TimezonePosition(m_city->TimezoneID) : 0);
  FillCountries();
  ShowCity();
  SetScrollRangeOverControls(m_hWnd);
  if (m_favouriteEdit) ::SetDlgItemTextW(m_hWnd, IDC_SEARCH_EDIT, m_label);
  ::PostMessageW(m_hWnd, WM_ADDCITY_AFTER_INIT, 0, 0);
  return TRUE;
}

LRESULT CEditCustomCityDlg::OnAfterInit(UINT, WPARAM, LPARAM, BOOL&) {
  if (!CreateCancelBar()) return 0;
  FitLabels();
  FillCountries();
  ::SetFocus(Item(IDC_SEARCH_EDIT));
  if (!IsSquareScreen()) RaiseInputPanel(m_hWnd, true);
  return 0;
}

// The state list and the zone depend on the country control's current selection, so the drop list
// must be filled first.
void CEditCustomCityDlg::FillCountries() {
  const int selected = m_form.FillCountries(m_city ? m_city->CountryID : 0);
  FillDropList(Item(IDC_COUNTRY), m_form.GetCountryEntries(), m_form.GetCountryEntries().empty() ? -1 : selected);
  FillStates(m_city ? m_city->StateID : 0);
  SelectCountryTimezone();
}

// The state list is greyed when empty and in favourite edits, where the country and state are not
// changed.
void CEditCustomCityDlg::FillStates(DWORD stateId) {
  const int selected = m_form.FillStates(Selection(IDC_COUNTRY), stateId);
  FillDropList(Item(IDC_STATE), m_form.GetStateEntries(), selected);
  ::EnableWindow(Item(IDC_STATE), !m_form.GetStateEntries().empty() && !m_favouriteEdit);
}

void CEditCustomCityDlg::SelectCountryTimezone() {
  if (m_userChoseZone || m_favouriteEdit) return;
  const int zone = m_form.CountryTimezonePosition(Selection(IDC_COUNTRY));
  if (zone >= 0) ::SendDlgItemMessageW(m_hWnd, IDC_TIMEZONE, CB_SETCURSEL, static_cast<WPARAM>(zone), 0);
}

// The city's own state is selected again if the new country lists it; otherwise the first state
// is.
LRESULT CEditCustomCityDlg::OnCountryChosen(WORD, WORD, HWND, BOOL&) {
  FillStates(m_city ? m_city->StateID : 0);
  SelectCountryTimezone();
  return 0;
}

void CEditCustomCityDlg::ShowCity() {
  if (!m_city) return;
  ::SetDlgItemTextW(m_hWnd, IDC_SEARCH_EDIT, m_city->Name);
  const DEGREES_MINUTES lat = SplitArcMinutes(m_city->Latitude), lon = SplitArcMinutes(m_city->Longitude);
  ShowPosition(m_hWnd, lat.degrees, lat.minutes, lat.negative, lon.degrees, lon.minutes, lon.negative);
}

BOOL CEditCustomCityDlg::Validate() {
  CUSTOM_CITY_ENTRY entry;
  entry.name = ItemText(IDC_SEARCH_EDIT);
  entry.country = Selection(IDC_COUNTRY);
  entry.state = Selection(IDC_STATE);
  entry.timezone = Selection(IDC_TIMEZONE);
  entry.latitudeDegrees = ItemText(IDC_LATITUDE_DEGREES);
  entry.latitudeMinutes = ItemText(IDC_LATITUDE_MINUTES);
  entry.longitudeDegrees = ItemText(IDC_LONGITUDE_DEGREES);
  entry.longitudeMinutes = ItemText(IDC_LONGITUDE_MINUTES);
  // Latitude entry 1 is south and longitude entry 0 is west.
  entry.south = Selection(IDC_LATITUDE_HEMISPHERE) == 1;
  entry.west = Selection(IDC_LONGITUDE_HEMISPHERE) == 0;
  CUSTOM_CITY_ERROR error;
  if (m_form.Validate(entry, m_favouriteEdit, m_city, &error)) return TRUE;
  // The form's message is translated here, and the focus goes to the control it named.
  ShowExclamation(m_hWnd, LocalizeText(error.message));
  ::SetFocus(Item(error.control));
  return FALSE;
}

void CEditCustomCityDlg::OnOK() {
  RaiseInputPanel(m_hWnd, false);
  // A favourite's new label is read and trimmed before validation, so the label is taken even if
  // the checks fail.
  if (m_favouriteEdit) m_label = TrimWhitespace(ItemText(IDC_SEARCH_EDIT));
  // A failed check keeps the dialog open with the error shown.
  if (!m_city || !Validate()) return;
  // New cities, and favourites with ids from CITYDB_FIRST_CUSTOM_CITY up, pick a neighbour;
  // cancelling that choice keeps this dialog open.
  if (!m_favouriteEdit || m_city->id >= CITYDB_FIRST_CUSTOM_CITY) {
    CChooseNearbyCityDlg nearby;
    nearby.m_customCity = m_city;
    if (nearby.DoModal(::GetActiveWindow()) != IDOK) return;
    m_city->NeighbourID = nearby.m_chosenId;
    // A position of exactly 0,0 is replaced by the chosen neighbour's position.
    if (m_city->Latitude == 0 && m_city->Longitude == 0) {
      DWORD id = nearby.m_chosenId;
      if (const BYTE* neighbour = GetCitiesDatabase() ? GetCitiesDatabase()->FastDbFind(CITYDB_TABLE_CITIES, &id, nullptr) : nullptr) {
        m_city->Latitude = FdbRecordLong(neighbour, CITY_LATITUDE);
        m_city->Longitude = FdbRecordLong(neighbour, CITY_LONGITUDE);
      }
    }
  }
  m_wait.Cancel();
  ::EndDialog(m_hWnd, IDOK);
}

void CEditCustomCityDlg::OnFixTaken(double latitude, double longitude) {
  ShowPositionInDegrees(m_hWnd, latitude, longitude);
  // A renamed favourite keeps its country and zone; a place of the user's own is where the fix
  // says, whatever country the dialog showed (nearby cities are looked for in that country).
  if (!m_favouriteEdit) PlaceInCountryOf(NearestCity(GetCitiesDatabase(), ArcPointFromDegrees(latitude, longitude)));
}

// FillCountries falls back to position 0, so the record's id is compared to tell a real match from
// that fallback. On a mismatch the controls are left as they were.
void CEditCustomCityDlg::PlaceInCountryOf(const BYTE* city) {
  if (!city) return;
  const DWORD countryId = FdbRecordDword(city, CITY_COUNTRY);
  const int country = m_form.FillCountries(countryId);
  const BYTE* record = m_form.CountryAt(country);
  if (!record || FdbRecordDword(record, COUNTRY_ID) != countryId) return;
  FillDropList(Item(IDC_COUNTRY), m_form.GetCountryEntries(), country);
  FillStates(FdbRecordDword(city, CITY_STATE));
  const DWORD zoneId = FdbRecordDword(city, CITY_TIMEZONE);
  const int zone = m_form.TimezonePosition(zoneId);
  // TimezonePosition also falls back to 0, so the id at that position confirms the match.
  // Otherwise the country's reference-city zone is used, if it has one.
  if (zoneId != 0 && m_form.TimezoneIdAt(zone) == zoneId)
    ::SendDlgItemMessageW(m_hWnd, IDC_TIMEZONE, CB_SETCURSEL, static_cast<WPARAM>(zone), 0);
  else if (const int countryZone = m_form.CountryTimezonePosition(country); countryZone >= 0)
    ::SendDlgItemMessageW(m_hWnd, IDC_TIMEZONE, CB_SETCURSEL, static_cast<WPARAM>(countryZone), 0);
}

LRESULT CEditCustomCityDlg::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  CScrolledLayout unscrolled(m_hWnd);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int right = client.right - ScaleY(5);
  for (int id : {IDC_SEARCH_EDIT, IDC_COUNTRY, IDC_STATE, IDC_TIMEZONE, IDC_LATITUDE_HEMISPHERE, IDC_LONGITUDE_HEMISPHERE,
                 IDC_GET_GPS_LOCATION}) {
    const HWND control = Item(id);
    if (!control) continue;
    const RECT r = RectInParent(control);
    // Drop lists are given their total height including the open list; the edit and the GPS button
    // keep their own height.
    const bool dropList = id != IDC_SEARCH_EDIT && id != IDC_GET_GPS_LOCATION;
    ::MoveWindow(control, r.left, r.top, std::max<int>(0, right - r.left), dropList ? DropListTotalHeight() : r.bottom - r.top, TRUE);
  }
  return 0;
}

// Widens the unnamed labels to their translated text and pushes the fields to the right of them.
// The labels' right edges are compared against the widest text plus a scaled pixel. For example,
// first label left 4, widest text 70 and ScaleY(1) 1 give 75; with the rightmost label edge at 60,
// every other control starting at or after 60 moves right by 15.
void CEditCustomCityDlg::FitLabels() {
  CScrolledLayout unscrolled(m_hWnd);
  std::vector<HWND> labels;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    WCHAR kind[16] = {};
    ::GetClassNameW(child, kind, 16);
    const int id = ::GetDlgCtrlID(child);
    // Unnamed labels have id -1, which can also read back as 0xFFFF, so both values are accepted.
    if (_wcsicmp(kind, u"STATIC") == 0 && (id == -1 || id == 0xFFFF)) labels.push_back(child);
  }
  if (labels.empty()) return;
  // The texts as translated; the ones without a colon get one, like "Latitude:".
  HDC dc = ::CreateCompatibleDC(nullptr);
  int widest = 0, column = 0;
  for (HWND label : labels) {
    WCHAR text[128] = {};
    // Reading at most 126 characters leaves room for the added colon and the terminator in the
    // 128-character buffer.
    int length = ::GetWindowTextW(label, text, 126);
    if (length > 0 && text[length - 1] != u':') {
      text[length++] = u':';
      text[length] = 0;
      ::SetWindowTextW(label, text);
    }
    // Each label is measured with its own font, and the previous font is put back before the next
    // label.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text, length, &extent);
    ::SelectObject(dc, old);
    widest = std::max<int>(widest, extent.cx);
    const RECT r = RectInParent(label);
    column = std::max<int>(column, r.right);
  }
  ::DeleteDC(dc);
  const RECT first = RectInParent(labels.front());
  const int needed = first.left + widest + ScaleY(1);
  const int shift = needed - column;
  for (HWND label : labels) {
    const RECT r = RectInParent(label);
    ::MoveWindow(label, r.left, r.top, std::max<int>(r.right, needed) - r.left, r.bottom - r.top, TRUE);
  }
  if (shift <= 0) return;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (std::find(labels.begin(), labels.end(), child) != labels.end()) continue;
    const RECT r = RectInParent(child);
    if (r.left < column) continue;  // the GPS button spans the width from the left
    ::MoveWindow(child, r.left + shift, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  // The fields' right edges again.
  BOOL handled = FALSE;
  // Shifting moved the fields' left edges, so OnSize stretches them back to the client's right
  // margin.
  OnSize(WM_SIZE, 0, 0, handled);
}

// A null city is never shown and counts as cancelled.
INT_PTR RunEditCustomCityDialog(CQorCity* city, HWND owner) {
  if (!city) return IDCANCEL;
  CEditCustomCityDlg dialog;
  dialog.m_city = city;
  return dialog.DoModal(owner);
}

bool EditFavourite(int index) {
  const CFavoriteCity* shown = GetFavoritesList().GetAt(index);
  if (!shown) return false;
  // The dialog edits a copy: while it is open the program goes on taking messages, and one of
  // them may read the favourites again (another program saved them), which can drop the city.
  const DWORD id = shown->id;
  CQorCity edited = *shown;
  CEditCustomCityDlg dialog;
  dialog.m_city = &edited;
  dialog.m_favouriteEdit = true;
  dialog.m_label = shown->GetDisplayName();
  if (dialog.DoModal(::GetActiveWindow()) != IDOK) return false;
  // The favourite is found again by id after the dialog; a false result means nothing was saved.
  CFavoriteCity* favourite = GetFavoritesList().FindById(id);
  if (!favourite) return false;  // no longer followed: there is nothing to rename
  // Only the CQorCity part of the favourite is overwritten; the label is then set separately,
  // saved, and Today is notified.
  static_cast<CQorCity&>(*favourite) = edited;
  favourite->SetLabel(dialog.m_label);
  favourite->SaveToRegistry();
  NotifyToday();
  return true;
}
