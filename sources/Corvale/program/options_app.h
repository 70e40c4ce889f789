// The options program: its application object opens the cities database, loads the settings
// and the language, runs the options sheet once and ends.
#pragma once

#include <app_framework.h>

#include "citydb/fast_db.h"

class CQorOrvandOptionsApp : public CWinApp {
 public:
  CQorOrvandOptionsApp();
  ~CQorOrvandOptionsApp() override;

  // Always FALSE: no message loop runs after the sheet.
  BOOL InitInstance() override;

 private:
  CCitiesDB m_citiesDb;

  DECLARE_MESSAGE_MAP()
};
