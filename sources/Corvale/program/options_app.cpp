/*
 * Sets up the program in order (controls, name, screen scaling, cities database, settings,
 * language), shows the sheet with no parent on its first page, and closes the database when the
 * application object is destroyed.
 */
#include "program/options_app.h"

#include "config/client_config.h"
#include "handset/screen_helpers.h"
#include "localizer/localizer.h"
#include "program/corvale_resources.h"
#include "sheet/options_sheet.h"

#include <win/controls.h>

BEGIN_MESSAGE_MAP(CQorOrvandOptionsApp, CWinApp)
END_MESSAGE_MAP()

CQorOrvandOptionsApp::CQorOrvandOptionsApp() : CWinApp(u"QOR Weather") {}

CQorOrvandOptionsApp::~CQorOrvandOptionsApp() { m_citiesDb.Close(); }

BOOL CQorOrvandOptionsApp::InitInstance() {
  SHInitExtraControls();
  SetAppName(u"QOR Weather");
  InitScreenDpi();
  // If the database cannot be opened, the user sees a message and the sheet is never shown.
  if (!m_citiesDb.Open()) {
    AfxMessageBox(LoadLocalizedString(IDS_DATABASE_ERROR), MB_OK);
    return FALSE;
  }
  CClientConfig& config = GetClientConfig();
  config.Load();
  GetLocalizer().Load(config.GetAppPath() + u"Nimbra.txt");
  ShowOptionsSheet(nullptr, -1);
  return FALSE;
}
