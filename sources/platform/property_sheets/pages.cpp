// Property sheet pages: the copied page records, their callbacks, titles and dialogs.
#include "sheet_state.h"

#include "../dialogs/dialog_creation.h"

#include <win/kernel.h>
#include <win/modules.h>
#include <win/structure_sizes.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace qor::property_sheets {
namespace {

// The most of a caller's record that is copied (the record plus what the caller keeps after it).
constexpr DWORD kLongestRecord = 4096;
constexpr size_t kLongestTitle = 256;

std::optional<dialogs::DialogLayout> PageLayout(PageRecord& record) {
  PROPSHEETPAGEW* page = record.Page();
  if (page->dwFlags & PSP_DLGINDIRECT)
    return page->pResource ? dialogs::ReadInMemoryTemplate(page->pResource) : std::nullopt;
  return dialogs::LoadTemplate(page->hInstance, page->pszTemplate);
}

}  // namespace

PageRecord* RecordOf(HPROPSHEETPAGE page) { return reinterpret_cast<PageRecord*>(page); }

std::u16string PageTitle(PageRecord& record) {
  PROPSHEETPAGEW* page = record.Page();
  if ((page->dwFlags & PSP_USETITLE) && page->pszTitle) {
    if (IS_INTRESOURCE(page->pszTitle)) {
      WCHAR text[kLongestTitle] = {};
      LoadStringW(page->hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(page->pszTitle)), text,
                  static_cast<int>(kLongestTitle));
      return text;
    }
    const char16_t* end = std::find(page->pszTitle, page->pszTitle + kLongestTitle, u'\0');
    return std::u16string(page->pszTitle, end);
  }
  const auto layout = PageLayout(record);
  return layout ? layout->caption : std::u16string();
}

HWND MakePageWindow(PageRecord& record, HWND sheet) {
  PROPSHEETPAGEW* page = record.Page();
  if ((page->dwFlags & PSP_USECALLBACK) && page->pfnCallback && !page->pfnCallback(nullptr, PSPCB_CREATE, page))
    return nullptr;
  auto layout = PageLayout(record);
  if (!layout) return nullptr;
  // Whatever frame the template asks for, a page is a borderless child that the sheet sizes and
  // shows, and whose controls the sheet's keyboard reaches.
  layout->style &= ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_BORDER | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME);
  layout->style |= WS_CHILD | DS_CONTROL;
  return dialogs::CreateFromLayout(page->hInstance, *layout, sheet, page->pfnDlgProc, reinterpret_cast<LPARAM>(page),
                                   false);
}

void ReleasePage(PageRecord* record) {
  if (!record) return;
  PROPSHEETPAGEW* page = record->Page();
  if ((page->dwFlags & PSP_USECALLBACK) && page->pfnCallback) page->pfnCallback(nullptr, PSPCB_RELEASE, page);
  delete record;
}

}  // namespace qor::property_sheets

HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page) {
  using namespace qor::property_sheets;
  if (!page || !qor::sizes::Accepted(page->dwSize, qor::sizes::kPropSheetPage, sizeof(PROPSHEETPAGEW))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* record = new PageRecord;
  // The device's short record is read at our layout like every sized structure; a longer one
  // carries the caller's own bytes, which its dialog procedure reads back through lParam.
  const DWORD copied = std::clamp<DWORD>(page->dwSize, sizeof(PROPSHEETPAGEW), kLongestRecord);
  record->bytes.assign(copied, 0);
  std::memcpy(record->bytes.data(), page, copied);
  record->Page()->dwSize = copied;
  PROPSHEETPAGEW* own = record->Page();
  if ((own->dwFlags & PSP_USECALLBACK) && own->pfnCallback) own->pfnCallback(nullptr, PSPCB_ADDREF, own);
  return reinterpret_cast<HPROPSHEETPAGE>(record);
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
  if (!page) return FALSE;
  qor::property_sheets::ReleasePage(qor::property_sheets::RecordOf(page));
  return TRUE;
}
