// The options sheet: the Units, Sync and Cache pages; and running it, saving the settings and
// telling the home-screen item and the weather program.
#pragma once

#include "pages/cache_page.h"
#include "pages/sync_page.h"
#include "pages/units_page.h"
#include "sheet/friendly_sheet.h"

class CGlobalOptionsSheet : public CTranscriberFriendlyPropertySheet {
 public:
  CGlobalOptionsSheet(UINT startPage, LPCWSTR caption, CWnd* parent);

  void AddPages();

  CGlobalOptionsSettingsPage& UnitsPage() { return m_unitsPage; }
  CGlobalOptionsSyncPage& SyncPage() { return m_syncPage; }
  CGlobalOptionsCachePage& CachePage() { return m_cachePage; }

 private:
  CGlobalOptionsSettingsPage m_unitsPage;
  CGlobalOptionsSyncPage m_syncPage;
  CGlobalOptionsCachePage m_cachePage;
};

// The weather program's main window class, and what it and the home-screen item are sent.
#define QOR_WEATHER_MAIN_WINDOW_CLASS u"NIMBRA{4BCD6222-5D26-420d-98BB-D4E5EFDA7B9A}"
constexpr UINT kReloadSettingsMessage = 0x46A;       // wParam 1: read the settings again
constexpr UINT kTodayOptionsChangedMessage = 1029;  // WM_USER + 5: units or cache changed

// Runs the sheet modally on `page` (negative: the first), then saves the settings whatever way
// it closed and posts the notifications.
void ShowOptionsSheet(HWND parent, int page);
