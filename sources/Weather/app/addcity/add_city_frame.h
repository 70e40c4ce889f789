// What the Add City sheet, its pages and its full-screen dialogs share: the private messages,
// the title band, the "Please select city." answer, the list columns by screen class, and the
// input panel.
#pragma once

#include <windows.h>
#include <win/cstring.h>
#include <win/list_view.h>

#include <vector>

// A page asks the sheet for its soft-key bar: wParam the menu resource.
#define WM_ADDCITY_SET_MENU_BAR 0x8064
// Posted to itself by a dialog once it shows: make the soft-key bar.
#define WM_ADDCITY_AFTER_INIT 1026
// Posted to itself by a GPS wait that ended: the normal cursor again.
#define WM_ADDCITY_GPS_DONE 1044
// Posted to itself by the GPS reader's thread: a fix arrived (the page reads it on its own thread).
#define WM_ADDCITY_GPS_FIX (WM_APP + 0x141)
// Posted to itself by a page once laid out: scroll, as far as the page scrolls, to show the
// control with the identifier wParam at its top.
#define WM_ADDCITY_SHOW_AT_TOP (WM_APP + 0x142)

#define ADDCITY_HELP_TOPIC u"add_city"
#define ADDCITY_CAPTION u"QOR Weather"

// The title band's height: 23 pixels at 96 dpi.
int TitleBandHeight();
// Paints the title band with the window's own text (or the given one) across the top of a page
// or dialog, from a WM_PAINT; a scrolled window's band moves up with its controls.
void PaintTitleBand(HWND window, LPCWSTR title);
// The window is about to scroll to `position` ("PPCD_ScrollMessage"): its band is drawn again.
LRESULT OnTitleBandScroll(HWND window, WPARAM position);

// Fills a page's or dialog's client area with the window colour (WM_ERASEBKGND).
void EraseToWindowColour(HWND window, HDC dc);

// "Please select city." (translated), over the window; the sheet stays open.
void ShowPleaseSelectCity(HWND owner);
// A translated message with the program's caption and the exclamation icon.
int ShowExclamation(HWND owner, LPCWSTR text, UINT buttons = MB_OK);

// Report-view list set-up: full-row selection and the columns at their 96-dpi widths (scaled).
void SetUpCityList(HWND list, const int* widths96, int columns);
// One column of two at a fixed width, the other the rest of the client width; or one column
// over all of it.
void FitTwoColumns(HWND list, int fixedColumn, int fixedWidth);
void FitOneColumn(HWND list);
// Selects and focuses a row of a list and shows it.
void SelectListRow(HWND list, int row);
int GetSelectedListRow(HWND list);

// A control's rectangle in its parent's client coordinates.
RECT RectInParent(HWND control);
// Stretches a control across its parent less the margin on each side; with toBottom also down
// to the margin above the bottom (a list left with less than 10 pixels at 96 dpi gets 50).
void StretchChild(HWND control, int margin, bool toBottom);

// Stretches a page's list across the page and down to the margin above its bottom, ending on a
// whole row; where that leaves the list fewer than three rows (a landscape screen, the input panel
// up), the list is made as tall as the page less the margins and what must show with it
// (`keepAbove`, the label above it, or null), and the page scrolls: scrolled to its end it shows
// `keepAbove` and the list whole. Done on the unscrolled page (CScrolledLayout).
void FitListToPage(HWND list, HWND keepAbove, int margin);

// Stretches a dialog's list across it less the margin on each side and down towards the margin
// above its bottom, ending on a whole row (one at least): the last row a person sees is never cut.
void StretchListToWholeRows(HWND list, int margin);

// The width a list's column needs to show the sample text in the list's font, with room either side.
int ColumnWidthFor(HWND list, LPCWSTR sample);
// Sets a list's row count with its redrawing held, lays its columns out (`fixedColumn` at
// `fixedWidth`, or one column over the width for -1) and selects the row when there is one only.
void RefillList(HWND list, DWORD rows, int fixedColumn, int fixedWidth);
// Replaces a drop list's entries and selects one (none for -1).
void FillDropList(HWND combo, const std::vector<CString>& entries, int selected);
// Answers a list's LVN_GETDISPINFO with text(row, column), cut to the list's buffer.
template <class TextOf>
LRESULT AnswerRowText(LPNMHDR header, TextOf text) {
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0 && info->item.iItem >= 0) {
    const CString row = text(static_cast<DWORD>(info->item.iItem), info->item.iSubItem);
    wcsncpy(info->item.pszText, row, static_cast<size_t>(info->item.cchTextMax - 1));
    info->item.pszText[info->item.cchTextMax - 1] = 0;
  }
  return 0;
}

// Raises or lowers the input panel for a window.
void RaiseInputPanel(HWND window, bool up);
