/*
 * Runs a three-page, maximized property sheet built from the calling program's dialog resources,
 * numbered from kFirstTemplate up, and records what the pages hear into a caller's Heard. Run
 * points the file-level heard_ at the caller's Heard, makes each page with its index as lParam,
 * runs the modal sheet and then clears heard_. PageProc and PageCallback add lines only while
 * heard_ is set. Heard guards its vector with a mutex, so Lines may be read on another thread
 * while the sheet runs.
 */
#include "sample_sheet.h"

#include <win/property_sheet.h>

namespace sample_sheet {
namespace {

Heard* heard_ = nullptr;

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  const char* name = NotificationName(reinterpret_cast<const NMHDR*>(lParam)->code);
  // The index comes from DWLP_USER, stored at WM_INITDIALOG. Every notification is answered 0, so
  // no page here refuses to be left or to apply.
  if (name && heard_) heard_->Add(std::string(name) + " " + std::to_string(GetWindowLongPtrW(page, DWLP_USER)));
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  return TRUE;
}

UINT CALLBACK PageCallback(HWND, UINT message, PROPSHEETPAGEW* page) {
  if (message == PSPCB_CREATE && heard_) heard_->Add("create " + std::to_string(page->lParam));
  return 1;
}

}  // namespace

const char* NotificationName(UINT code) {
  switch (code) {
    case PSN_SETACTIVE: return "setactive";
    case PSN_KILLACTIVE: return "killactive";
    case PSN_APPLY: return "apply";
    case PSN_RESET: return "reset";
    case PSN_HELP: return "help";
    default: return nullptr;
  }
}

void Heard::Add(std::string line) {
  std::lock_guard<std::mutex> hold(lock_);
  lines_.push_back(std::move(line));
}

std::vector<std::string> Heard::Lines() {
  std::lock_guard<std::mutex> hold(lock_);
  return lines_;
}

// heard_ is one shared pointer, so only one Run at a time can record, and its lines go to the
// Heard of the latest call.
INT_PTR Run(HWND owner, int start, Heard* heard) {
  heard_ = heard;
  HPROPSHEETPAGE pages[kPages] = {};
  for (int i = 0; i < kPages; ++i) {
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_USECALLBACK;
    page.pszTemplate = MAKEINTRESOURCE(kFirstTemplate + i);
    page.pfnDlgProc = &PageProc;
    page.pfnCallback = &PageCallback;
    page.lParam = i;
    pages[i] = CreatePropertySheetPageW(&page);
  }
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_MAXIMIZE;
  header.hwndParent = owner;
  header.pszCaption = u"Add City";
  header.nPages = kPages;
  header.nStartPage = static_cast<UINT>(start);
  header.phpage = pages;
  const INT_PTR result = PropertySheetW(&header);
  heard_ = nullptr;
  return result;
}

}  // namespace sample_sheet
