#include "addcity/add_city_frame.h"

#include "addcity/add_city_ids.h"
#include "addcity/screen_metrics.h"
#include "handset/dialog_helpers.h"
#include "handset/screen_helpers.h"
#include "localizer/localizer.h"

#include <win/list_view.h>
#include <win/scroll_bars.h>
#include <win/shell.h>

#include <algorithm>

int TitleBandHeight() { return ScaleY(23); }

void PaintTitleBand(HWND window, LPCWSTR title) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (dc) {
    WCHAR text[128] = {};
    if (title) wcsncpy(text, title, 127);
    else GetWindowTextW(window, text, 128);
    // The band scrolls with the controls under it.
    DrawDialogTitle(dc, text, TitleBandHeight(), -GetScrollPos(window, SB_VERT), TRUE);
  }
  EndPaint(window, &paint);
}

LRESULT OnTitleBandScroll(HWND window, WPARAM position) {
  InvalidateTitleOnScroll(window, TitleBandHeight(), static_cast<int>(position));
  return 0;
}

void EraseToWindowColour(HWND window, HDC dc) {
  RECT client{};
  ::GetClientRect(window, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
}

int ShowExclamation(HWND owner, LPCWSTR text, UINT buttons) {
  return MessageBoxW(owner, text, ADDCITY_CAPTION, buttons | MB_ICONEXCLAMATION);
}

void ShowPleaseSelectCity(HWND owner) { ShowExclamation(owner, LoadLocalizedString(IDS_PLEASE_SELECT_CITY)); }

void SetUpCityList(HWND list, const int* widths96, int columns) {
  if (!list) return;
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  for (int i = 0; i < columns; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = MulDivRound(widths96[i], GetScreenDpiX(), 96);
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
}

namespace {

// The width the columns may share: the client width less the border allowance (the client
// area already leaves out a vertical scroll bar when the rows do not fit).
int ColumnRoom(HWND list) {
  RECT client{};
  GetClientRect(list, &client);
  return std::max<int>(0, client.right - client.left - (IsHiResScreen() ? 4 : 2));
}

}  // namespace

void FitTwoColumns(HWND list, int fixedColumn, int fixedWidth) {
  if (!list) return;
  ListView_SetColumnWidth(list, fixedColumn, fixedWidth);
  ListView_SetColumnWidth(list, 1 - fixedColumn, std::max(0, ColumnRoom(list) - fixedWidth));
}

void FitOneColumn(HWND list) {
  if (list) ListView_SetColumnWidth(list, 0, ColumnRoom(list));
}

void SelectListRow(HWND list, int row) {
  if (!list || row < 0) return;
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list, row, FALSE);
}

int GetSelectedListRow(HWND list) {
  return list ? static_cast<int>(ListView_GetNextItem(list, -1, LVNI_SELECTED)) : -1;
}

RECT RectInParent(HWND control) {
  RECT r{};
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void StretchChild(HWND control, int margin, bool toBottom) {
  if (!control) return;
  RECT client{};
  ::GetClientRect(::GetParent(control), &client);
  const RECT r = RectInParent(control);
  int height = r.bottom - r.top;
  if (toBottom) {
    height = client.bottom - margin - r.top;
    if (height < ScaleY(10)) height = ScaleY(50);
  }
  ::MoveWindow(control, margin, r.top, std::max<int>(0, client.right - 2 * margin), height, TRUE);
}

namespace {

// A row of the list as it lays its rows out; until it holds one, a row of its smallest font.
int ListRowHeight(HWND list) {
  if (ListView_GetItemCount(list) > 0) {
    RECT row{};
    row.left = LVIR_BOUNDS;
    if (::SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)) && row.bottom > row.top)
      return static_cast<int>(row.bottom - row.top);
  }
  return ScaleY(16);
}

// The list's height less its client height: its border, above and below.
int ListBorder(HWND list) {
  RECT window{}, client{};
  ::GetWindowRect(list, &window);
  ::GetClientRect(list, &client);
  return std::max(0, static_cast<int>((window.bottom - window.top) - (client.bottom - client.top)));
}

}  // namespace

void FitListToPage(HWND list, HWND keepAbove, int margin) {
  if (!list) return;
  RECT client{};
  ::GetClientRect(::GetParent(list), &client);
  const RECT r = RectInParent(list);
  const int top = keepAbove ? static_cast<int>(RectInParent(keepAbove).top) : static_cast<int>(r.top);
  // Down to the page's bottom, on a whole row, where three rows and more fit there: the page then
  // does not scroll, and the list shows at first sight (a page's edge never cuts a control, so
  // a list reaching past it would show nothing until the page was scrolled). Otherwise as tall
  // as what shows with the page scrolled to put `keepAbove` at its top, and never less than three.
  const int row = ListRowHeight(list), border = ListBorder(list);
  const int toBottom = client.bottom - margin - r.top;
  const int rowsToBottom = (toBottom - border) / row;
  const int scrolled = client.bottom - 2 * margin - (r.top - top);
  const int height =
      rowsToBottom >= 3 ? rowsToBottom * row + border : std::max({toBottom, scrolled, 3 * row + border});
  ::MoveWindow(list, margin, r.top, std::max<int>(0, client.right - 2 * margin), height, TRUE);
}

void StretchListToWholeRows(HWND list, int margin) {
  if (!list) return;
  RECT client{};
  ::GetClientRect(::GetParent(list), &client);
  const RECT r = RectInParent(list);
  const int row = ListRowHeight(list), border = ListBorder(list);
  const int rows = std::max(1, (static_cast<int>(client.bottom - r.top) - margin - border) / row);
  ::MoveWindow(list, margin, r.top, std::max<int>(0, client.right - 2 * margin), rows * row + border, TRUE);
}

int ColumnWidthFor(HWND list, LPCWSTR sample) {
  HDC dc = ::GetDC(list);
  if (!dc) return 0;
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(list, WM_GETFONT, 0, 0)));
  SIZE size{};
  ::GetTextExtentPoint32W(dc, sample, static_cast<int>(wcslen(sample)), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(list, dc);
  return size.cx + MulDivRound(12, GetScreenDpiX(), 96);
}

void RefillList(HWND list, DWORD rows, int fixedColumn, int fixedWidth) {
  if (!list) return;
  ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  ListView_SetItemCount(list, static_cast<int>(rows));
  if (fixedColumn < 0) FitOneColumn(list);
  else FitTwoColumns(list, fixedColumn, fixedWidth);
  if (rows == 1) SelectListRow(list, 0);
  ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list, nullptr, TRUE);
}

void FillDropList(HWND combo, const std::vector<CString>& entries, int selected) {
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const CString& entry : entries)
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(entry)));
  if (selected >= 0) ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void RaiseInputPanel(HWND window, bool up) { SHSipPreference(window, up ? SIP_UP : SIP_DOWN); }
