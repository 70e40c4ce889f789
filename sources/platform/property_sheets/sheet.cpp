// Running a property sheet: the sheet window (a modal dialog filling the work area, with the task
// bar's Done button for its OK), its tab control along the bottom and the pages above it.
#include "sheet_state.h"

#include "../dialogs/dialog_creation.h"
#include "../dialogs/modal_dialog.h"

#include <win/kernel.h>
#include <win/modules.h>
#include <win/shell.h>
#include <win/structure_sizes.h>
#include <win/system_info.h>
#include <win/window_rects.h>

#include <algorithm>

namespace qor::property_sheets {
namespace {

constexpr int kTabControlId = 0x3020;

Sheet* SheetOf(HWND hwnd) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(hwnd, DWLP_USER)); }

void Answer(HWND hwnd, LRESULT value) { SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, value); }

}  // namespace

void MovePage(const Sheet& sheet, HWND page, BOOL repaint) {
  const RECT& area = sheet.pageArea;
  MoveWindow(page, area.left, area.top, area.right - area.left, area.bottom - area.top, repaint);
}

namespace {

void Layout(Sheet& sheet) {
  RECT client{};
  GetClientRect(sheet.window, &client);
  RECT pages = client;
  TabCtrl_AdjustRect(sheet.tabs, FALSE, &pages);
  // The strip along the bottom, as the device's sheets have it, or along the top for a sheet that
  // took TCS_BOTTOM from its tab control (one whose tabs must stay put while the input panel
  // comes and goes).
  const bool atBottom = (GetWindowLongW(sheet.tabs, GWL_STYLE) & TCS_BOTTOM) != 0;
  const int stripHeight = std::max(0, static_cast<int>(atBottom ? client.bottom - pages.bottom : pages.top - client.top));
  const int stripTop = atBottom ? client.bottom - stripHeight : 0;
  MoveWindow(sheet.tabs, 0, stripTop, client.right, stripHeight, TRUE);
  sheet.pageArea = atBottom ? RECT{0, 0, client.right, client.bottom - stripHeight}
                            : RECT{0, stripHeight, client.right, std::max<LONG>(stripHeight, client.bottom)};
  for (SheetPage& page : sheet.pages)
    if (page.window) MovePage(sheet, page.window, TRUE);
}

int StartPage(Sheet& sheet) {
  if (sheet.header.dwFlags & PSH_USEPSTARTPAGE) {
    // A start page named by its title; the first page when none has it.
    if (!sheet.header.pStartPage || IS_INTRESOURCE(sheet.header.pStartPage)) return 0;
    for (size_t i = 0; i < sheet.pages.size(); ++i)
      if (PageTitle(*sheet.pages[i].record) == sheet.header.pStartPage) return static_cast<int>(i);
    return 0;
  }
  return sheet.header.nStartPage < sheet.pages.size() ? static_cast<int>(sheet.header.nStartPage) : 0;
}

bool Start(HWND hwnd, Sheet& sheet) {
  sheet.window = hwnd;
  SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet));
  if (sheet.header.pszCaption) {
    if (IS_INTRESOURCE(sheet.header.pszCaption)) {
      WCHAR text[256] = {};
      LoadStringW(sheet.header.hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(sheet.header.pszCaption)),
                  text, 256);
      SetWindowTextW(hwnd, text);
    } else {
      SetWindowTextW(hwnd, sheet.header.pszCaption);
    }
  }
  // The device's sheets always fill the screen below the task bar.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  MoveWindow(hwnd, work.left, work.top, work.right - work.left, work.bottom - work.top, FALSE);
  SHDoneButton(hwnd, SHDB_SHOW);
  sheet.tabs = CreateWindowExW(0, WC_TABCONTROL, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | TCS_BOTTOM, 0, 0, 10, 10,
                               hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTabControlId)), nullptr, nullptr);
  if (!sheet.tabs) return false;
  for (size_t i = 0; i < sheet.pages.size(); ++i) {
    const std::u16string title = PageTitle(*sheet.pages[i].record);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(title.c_str());
    TabCtrl_InsertItem(sheet.tabs, static_cast<int>(i), &item);
  }
  Layout(sheet);
  if ((sheet.header.dwFlags & PSH_USECALLBACK) && sheet.header.pfnCallback)
    sheet.header.pfnCallback(hwnd, PSCB_INITIALIZED, 0);
  return ShowPage(sheet, StartPage(sheet), false);
}

}  // namespace

LRESULT NotifyPage(Sheet& sheet, int index, UINT code, LPARAM lParam) {
  if (index < 0 || index >= static_cast<int>(sheet.pages.size()) || !sheet.pages[index].window) return 0;
  PSHNOTIFY info{};
  info.hdr.hwndFrom = sheet.window;
  info.hdr.idFrom = 0;
  info.hdr.code = code;
  info.lParam = lParam;
  return SendMessageW(sheet.pages[index].window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
}

bool ShowPage(Sheet& sheet, int index, bool askCurrent) {
  if (index < 0 || index >= static_cast<int>(sheet.pages.size())) return false;
  if (index == sheet.current) return true;
  if (askCurrent && sheet.current >= 0 && NotifyPage(sheet, sheet.current, PSN_KILLACTIVE)) return false;
  SheetPage& page = sheet.pages[index];
  if (!page.window) {
    page.window = MakePageWindow(*page.record, sheet.window);
    if (!page.window) return false;
    MovePage(sheet, page.window, FALSE);
  }
  const int previous = sheet.current;
  sheet.current = index;
  TabCtrl_SetCurSel(sheet.tabs, index);
  NotifyPage(sheet, index, PSN_SETACTIVE);
  ShowWindow(page.window, SW_SHOW);
  if (previous >= 0 && sheet.pages[previous].window) ShowWindow(sheet.pages[previous].window, SW_HIDE);
  if (HWND first = GetNextDlgTabItem(page.window, nullptr, FALSE)) SetFocus(first);
  return true;
}

bool ApplyAll(Sheet& sheet, bool closing) {
  if (NotifyPage(sheet, sheet.current, PSN_KILLACTIVE)) return false;
  for (int i = 0; i < static_cast<int>(sheet.pages.size()); ++i) {
    const LRESULT answer = NotifyPage(sheet, i, PSN_APPLY, closing ? TRUE : FALSE);
    if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) {
      if (answer == PSNRET_INVALID) ShowPage(sheet, i, false);
      return false;
    }
  }
  return true;
}

void ResetAll(Sheet& sheet) {
  for (int i = 0; i < static_cast<int>(sheet.pages.size()); ++i) NotifyPage(sheet, i, PSN_RESET, TRUE);
}

INT_PTR CALLBACK SheetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    if (!Start(hwnd, *reinterpret_cast<Sheet*>(lParam))) EndDialog(hwnd, -1);
    return FALSE;  // the page has the focus
  }
  Sheet* sheet = SheetOf(hwnd);
  if (!sheet) return FALSE;
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        if (ApplyAll(*sheet, true)) EndDialog(hwnd, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        if (NotifyPage(*sheet, sheet->current, PSN_QUERYCANCEL)) return TRUE;
        ResetAll(*sheet);
        EndDialog(hwnd, 0);
        return TRUE;
      }
      // Other commands (those of the sheet's soft-key bar, for one) are the page's in front.
      if (sheet->current >= 0 && sheet->pages[sheet->current].window) {
        SendMessageW(sheet->pages[sheet->current].window, WM_COMMAND, wParam, lParam);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE: PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0); return TRUE;
    case WM_HELP: NotifyPage(*sheet, sheet->current, PSN_HELP); return TRUE;
    case WM_SIZE:
      if (sheet->tabs) Layout(*sheet);
      return TRUE;
    case WM_SETTINGCHANGE:
      // The input panel came or went: the sheet fills the work area it leaves, so that the tabs
      // along its foot stay above the panel.
      if (wParam == SPI_SETSIPINFO) {
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        MoveWindow(hwnd, work.left, work.top, work.right - work.left, work.bottom - work.top, TRUE);
      }
      return FALSE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header || header->hwndFrom != sheet->tabs) return FALSE;
      if (header->code == TCN_SELCHANGING) {
        Answer(hwnd, NotifyPage(*sheet, sheet->current, PSN_KILLACTIVE) ? TRUE : FALSE);
        return TRUE;
      }
      if (header->code == TCN_SELCHANGE) {
        if (!ShowPage(*sheet, TabCtrl_GetCurSel(sheet->tabs), false)) TabCtrl_SetCurSel(sheet->tabs, sheet->current);
        return TRUE;
      }
      return FALSE;
    }
    case PSM_SETCURSEL: {
      int index = static_cast<int>(wParam);
      if (lParam) {
        const PageRecord* wanted = RecordOf(reinterpret_cast<HPROPSHEETPAGE>(lParam));
        for (size_t i = 0; i < sheet->pages.size(); ++i)
          if (sheet->pages[i].record == wanted) index = static_cast<int>(i);
      }
      Answer(hwnd, ShowPage(*sheet, index, true));
      return TRUE;
    }
    case PSM_GETCURRENTPAGEHWND:
      Answer(hwnd, reinterpret_cast<LRESULT>(sheet->current >= 0 ? sheet->pages[sheet->current].window : nullptr));
      return TRUE;
    case PSM_GETTABCONTROL: Answer(hwnd, reinterpret_cast<LRESULT>(sheet->tabs)); return TRUE;
    case PSM_PRESSBUTTON:
      if (wParam == PSBTN_OK) PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
      else if (wParam == PSBTN_CANCEL) PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case PSM_APPLY: Answer(hwnd, ApplyAll(*sheet, false)); return TRUE;
    case PSM_CHANGED:
    case PSM_UNCHANGED: return TRUE;  // the device's sheet has no Apply button to enable
    default: return FALSE;
  }
}

}  // namespace qor::property_sheets

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header) {
  using namespace qor::property_sheets;
  if (!header || !qor::sizes::Accepted(header->dwSize, qor::sizes::kPropSheetHeader, sizeof(PROPSHEETHEADERW)) ||
      header->nPages == 0 || !header->ppsp) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Sheet sheet;
  sheet.header = *header;
  // The pages: records to copy, or handles the sheet now owns.
  const auto* bytes = reinterpret_cast<const BYTE*>(header->ppsp);
  for (UINT i = 0; i < header->nPages; ++i) {
    HPROPSHEETPAGE page = nullptr;
    if (header->dwFlags & PSH_PROPSHEETPAGE) {
      const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(bytes);
      page = CreatePropertySheetPageW(record);
      if (!page) break;  // a record of unknown size: where the next one starts is unknown too
      bytes += std::max<size_t>(record->dwSize, sizeof(PROPSHEETPAGEW));
    } else {
      page = header->phpage[i];
    }
    if (page) sheet.pages.push_back(SheetPage{RecordOf(page), nullptr});
  }
  INT_PTR result = -1;
  if (!sheet.pages.empty()) {
    // The sheet's own template: a pop-up with a caption and no controls; the tabs and pages are
    // added when it starts.
    struct {
      DLGTEMPLATE header;
      WORD menu, windowClass, caption;
    } sheetTemplate{};
    sheetTemplate.header.style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
    if (auto layout = qor::dialogs::ReadInMemoryTemplate(&sheetTemplate.header)) {
      result = qor::dialogs::RunModal(header->hInstance, *layout, header->hwndParent, &SheetProc,
                                      reinterpret_cast<LPARAM>(&sheet), qor::ui::OpenedKind::Dialog,
                                      /*disableOwnerFirst=*/true);
    }
  }
  for (SheetPage& page : sheet.pages) ReleasePage(page.record);
  return result;
}
