#include "pages/units_page.h"

#include "config/client_config.h"
#include "handset/dialog_helpers.h"
#include "program/corvale_resources.h"
#include "sheet/change_flags.h"
#include "look/screen_scaling.h"

#include <algorithm>

namespace {

// Where each list's index lives in "Units": speed sits above pressure although it is shown first.
constexpr int kTemperatureShift = 0;
constexpr int kPressureShift = 4;
constexpr int kSpeedShift = 8;

int Field(DWORD units, int shift) { return static_cast<int>((units >> shift) & 0xF); }

}  // namespace

BEGIN_MESSAGE_MAP(CGlobalOptionsSettingsPage, CGlobalOptionsPage)
  ON_MESSAGE(WM_HELP, OnHelp)
  ON_CBN_SELCHANGE(IDC_TEMPERATURE, OnTemperatureChange)
  ON_CBN_SELCHANGE(IDC_SPEED, OnSpeedChange)
  ON_CBN_SELCHANGE(IDC_PRESSURE, OnPressureChange)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CGlobalOptionsSettingsPage::CGlobalOptionsSettingsPage() : CGlobalOptionsPage(IDD_UNITS_PAGE, IDS_UNITS) {}

void CGlobalOptionsSettingsPage::DoDataExchange(CDataExchange* dx) {
  DDX_CBIndex(dx, IDC_TEMPERATURE, m_temperature);
  DDX_CBIndex(dx, IDC_SPEED, m_speed);
  DDX_CBIndex(dx, IDC_PRESSURE, m_pressure);
}

BOOL CGlobalOptionsSettingsPage::OnInitDialog() {
  if (!CGlobalOptionsPage::OnInitDialog()) return FALSE;
  const DWORD units = GetClientConfig().m_dwUnits;
  m_temperature = Field(units, kTemperatureShift);
  m_speed = Field(units, kSpeedShift);
  m_pressure = Field(units, kPressureShift);
  UpdateData(FALSE);
  LetListsDropWhole();
  return TRUE;
}

void CGlobalOptionsSettingsPage::LetListsDropWhole() {
  // The template's list heights are in dialog units of its own font, but the rows are as tall as
  // the page's larger font makes them: four speeds took the room of three and a bit. Each list
  // may drop as far as all its entries need (half a row spare; the list ends on a whole row).
  for (int id : {IDC_TEMPERATURE, IDC_SPEED, IDC_PRESSURE}) {
    const HWND list = GetDlgItem(id);
    const int entries = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    const int field = static_cast<int>(::SendMessageW(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    const int row = static_cast<int>(::SendMessageW(list, CB_GETITEMHEIGHT, 0, 0));
    if (entries <= 0 || field <= 0 || row <= 0) continue;
    RECT r{};
    ::GetWindowRect(list, &r);
    ::SetWindowPos(list, nullptr, 0, 0, r.right - r.left, field + entries * row + row / 2,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CGlobalOptionsSettingsPage::StoreField(int shift, int index) {
  DWORD& units = GetClientConfig().m_dwUnits;
  units = (units & ~(0xFu << shift)) | ((static_cast<DWORD>(index) & 0xFu) << shift);
  SetUnitsChanged();  // also when the same item was chosen again
}

void CGlobalOptionsSettingsPage::OnTemperatureChange() {
  UpdateData(TRUE);
  StoreField(kTemperatureShift, m_temperature);
}

void CGlobalOptionsSettingsPage::OnSpeedChange() {
  UpdateData(TRUE);
  StoreField(kSpeedShift, m_speed);
}

void CGlobalOptionsSettingsPage::OnPressureChange() {
  UpdateData(TRUE);
  StoreField(kPressureShift, m_pressure);
}

void CGlobalOptionsSettingsPage::OnSize(UINT type, int width, int height) {
  CGlobalOptionsPage::OnSize(type, width, height);
  if (!IsInitialised()) return;
  const int margin = Margin(10, 6, 5);
  for (int id : {IDC_TEMPERATURE, IDC_SPEED, IDC_PRESSURE}) AnchorChildWindow(GetDlgItem(id), ANCHOR_RIGHT, 0, 0, margin, 0);
  KeepListsClearOfLabels();
}

void CGlobalOptionsSettingsPage::KeepListsClearOfLabels() {
  // The lists begin a gap after the widest label's text, so a long word such as "Temperature:"
  // never runs into its list; their right edges stay where the anchoring put them.
  int textRight = 0;
  HDC dc = ::CreateCompatibleDC(nullptr);
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    WCHAR name[16] = {}, text[64] = {};
    ::GetClassNameW(child, name, 16);
    if (_wcsicmp(name, u"STATIC") != 0 || ::GetWindowTextW(child, text, 64) <= 0) continue;
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0)));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
    ::SelectObject(dc, old);
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    textRight = std::max<int>(textRight, r.left + extent.cx);
  }
  ::DeleteDC(dc);
  const int left = textRight + corvale::ScaleX(6);
  for (int id : {IDC_TEMPERATURE, IDC_SPEED, IDC_PRESSURE}) {
    const HWND list = GetDlgItem(id);
    RECT r{};
    ::GetWindowRect(list, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    if (r.left >= left || r.right - left < corvale::ScaleX(40)) continue;
    ::MoveWindow(list, left, r.top, r.right - left, r.bottom - r.top, TRUE);
  }
}

LRESULT CGlobalOptionsSettingsPage::OnHelp(WPARAM, LPARAM) {
  ShowHelp(u"options_units");
  return TRUE;
}
