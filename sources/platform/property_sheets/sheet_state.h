// A property sheet's pages and the running sheet, shared by the files that make and run it.
#pragma once

#include <win/property_sheet.h>

#include <string>
#include <vector>

namespace qor::property_sheets {

// A page made by CreatePropertySheetPage: the caller's record, copied with any bytes the caller
// appended after it.
struct PageRecord {
  std::vector<BYTE> bytes;
  PROPSHEETPAGEW* Page() { return reinterpret_cast<PROPSHEETPAGEW*>(bytes.data()); }
};

PageRecord* RecordOf(HPROPSHEETPAGE page);
// The tab title: the record's own title with PSP_USETITLE, else the template's caption.
std::u16string PageTitle(PageRecord& record);
// Makes the page's dialog, hidden, as a child control of the sheet (after PSPCB_CREATE); null
// when the page's callback refused or the template could not be read.
HWND MakePageWindow(PageRecord& record, HWND sheet);
void ReleasePage(PageRecord* record);  // PSPCB_RELEASE, then the record goes

struct SheetPage {
  PageRecord* record = nullptr;
  HWND window = nullptr;  // made the first time the page shows
};

struct Sheet {
  PROPSHEETHEADERW header{};
  std::vector<SheetPage> pages;
  HWND window = nullptr;
  HWND tabs = nullptr;
  RECT pageArea{};
  int current = -1;
};

// Puts a page window over the sheet's page area (beside the tab strip).
void MovePage(const Sheet& sheet, HWND page, BOOL repaint);
// Tells one page (made or not: pages never shown hear nothing); the page's answer.
LRESULT NotifyPage(Sheet& sheet, int index, UINT code, LPARAM lParam = 0);
// Moves to page `index`: the current page may refuse to be left (PSN_KILLACTIVE) when
// `askCurrent`; the new page is made if needed and told PSN_SETACTIVE.
bool ShowPage(Sheet& sheet, int index, bool askCurrent);
// Every page that was made applies (lParam `closing`); false when the page in front would not
// be left or a page refused (that page is then shown, unless it asked not to be).
bool ApplyAll(Sheet& sheet, bool closing);
void ResetAll(Sheet& sheet);
INT_PTR CALLBACK SheetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qor::property_sheets
