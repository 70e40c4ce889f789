/*
 * Builds the sheet from its three member pages, then runs it modally. The settings are saved only
 * after the sheet is destroyed. A message is posted to the home-screen item when a change flag is
 * set, and to the weather program always.
 */
#include "sheet/options_sheet.h"

#include "component/program_links.h"
#include "config/client_config.h"
#include "sheet/change_flags.h"

CGlobalOptionsSheet::CGlobalOptionsSheet(UINT startPage, LPCWSTR caption, CWnd* parent)
    : CTranscriberFriendlyPropertySheet(caption, parent, 0) {
  AddPages();
  // The start page goes to the base as 0 and is applied here only if it is in range. For example,
  // with three pages, 2 selects Cache, while 5 keeps Units.
  if (startPage > 0 && static_cast<int>(startPage) < GetPageCount()) SetActivePage(static_cast<int>(startPage));
}

void CGlobalOptionsSheet::AddPages() {
  AddPage(&m_unitsPage);
  AddPage(&m_syncPage);
  AddPage(&m_cachePage);
  ClearOptionsChangeFlags();
}

namespace {

// A parent window handle as the framework's parent object, for the sheet's lifetime.
class CParentWindow : public CWnd {
 public:
  explicit CParentWindow(HWND hwnd) { m_hWnd = hwnd; }
  // The borrowed handle is cleared before the base destructor runs.
  ~CParentWindow() override { m_hWnd = nullptr; }
};

}  // namespace

void ShowOptionsSheet(HWND parent, int page) {
  CParentWindow parentWindow(parent);
  {
    CGlobalOptionsSheet sheet(page >= 0 ? static_cast<UINT>(page) : 0u, u"QOR Weather", parent ? &parentWindow : nullptr);
    // The flags are cleared again after construction, so only changes made while the sheet is open
    // are counted.
    ClearOptionsChangeFlags();
    sheet.DoModal();
  }
  GetClientConfig().Save();
  if (UnitsChanged() || CacheChanged()) {
    if (HWND today = GetTodayWindow()) PostMessageW(today, kTodayOptionsChangedMessage, 0, 0);
  }
  if (HWND weather = FindWindowW(QOR_WEATHER_MAIN_WINDOW_CLASS, nullptr)) PostMessageW(weather, kReloadSettingsMessage, 1, 0);
}
