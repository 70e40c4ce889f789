// The Add City sheet: four pages that each find a city a different way. The page in front when
// the user confirms fills the city; the sheet stays open while that page has nothing chosen.
#pragma once

#include "addcity/add_city_by_airport_page.h"
#include "addcity/add_city_by_country_page.h"
#include "addcity/add_city_by_gps_page.h"
#include "addcity/add_city_by_name_page.h"
#include "cities/favorite_city.h"

#include <window_library/property_sheet_impl.h>

class CAddCityPropertySheet : public CPropertySheetImpl<CAddCityPropertySheet> {
 public:
  // The owner is the main window, or null when there is none.
  CAddCityPropertySheet(LPCWSTR title, HWND owner);

  // 1 when the user confirmed and the city holds the chosen one; anything else leaves it alone.
  // Throws CAddCitySheetError when the soft-key bar could not be made.
  INT_PTR Run(CQorCity& city);

  BEGIN_MSG_MAP(CAddCityPropertySheet)
    COMMAND_ID_HANDLER(IDOK, OnOK)
    MESSAGE_HANDLER(WM_ADDCITY_SET_MENU_BAR, OnSetMenuBar)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_ACTIVATE, OnActivate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SETTINGCHANGE, OnSettingChange)
  END_MSG_MAP()

  void SetMenuBar(UINT menuId);
  // The page that was in front at the last confirmation (0 by name ... 3 by GPS).
  int GetConfirmedPage() const { return m_confirmedPage; }

 private:
  LRESULT OnOK(WORD, WORD, HWND, BOOL& handled);
  LRESULT OnSetMenuBar(UINT, WPARAM wParam, LPARAM, BOOL&);
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled);
  LRESULT OnActivate(UINT, WPARAM wParam, LPARAM, BOOL& handled);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
  LRESULT OnSettingChange(UINT, WPARAM, LPARAM, BOOL& handled);
  const CQorCity* ChosenCityOf(int page) const;

  CAddCityByNamePropertyPage m_byName;
  CAddCityByCountryPropertyPage m_byCountry;
  CAddCityByAirportPropertyPage m_byAirport;
  CAddCityByGpsPropertyPage m_byGps;
  UINT m_menuId = 0;
  HWND m_menuBar = nullptr;
  int m_confirmedPage = 0;
  HWND m_owner = nullptr;
  bool m_fontsApplied = false;
  HRESULT m_failure = S_OK;
};

// A failure that ends the sheet: the soft-key bar could not be made.
struct CAddCitySheetError {
  HRESULT code;
};

// Runs the sheet for a new favourite over the owner (the main window, or null) and adds the
// chosen city to the favourites; the new favourite, or null when none was added.
CFavoriteCity* AddCityThroughSheet(HWND owner);
