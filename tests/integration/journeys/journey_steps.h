// The steps a person takes on the journey device, shared by the journeys: taps on the weather
// program's layout entries, the Add City sheet and the options program opened from the City
// screen, the Today item's menu and the home screen, and what the device stored about its cities.
#pragma once

#include "journey_device.h"

#include <windows.h>

#include <string>

namespace qor::test {

// The options program's "settings saved", which the weather program answers by reading its
// settings and favourites again.
constexpr UINT kSettingsSavedMessage = 0x46A;

class JourneySteps : public JourneyDevice {
 protected:
  // The menu windows shown on the device (a popup menu and its open submenus).
  static int VisibleMenus();
  std::string Tap(const char16_t* document, const char16_t* entry) const;
  // Holds the pen on a layout entry until the program's gesture recogniser took it as held.
  bool Hold(const char16_t* document, const char16_t* entry);
  // Holds the pen on a point of the screen in the same way.
  bool HoldAt(int x, int y);
  static std::string Narrow(const char16_t* text);
  // Holds the pen on the Today item's day row near its left until the item's menu opens, then
  // chooses with the keys (the screen gives them to the menu): true once the menu has closed.
  bool ChooseFromItemMenu(HWND item, const std::string& keys);
  // On the open Add City sheet's first page: types the name and taps the city's row.
  bool AddByName(const std::string& typed, DWORD cityId);
  // From the Weather page: the City screen's menu, "Add city", and the sheet in front.
  bool OpenAddCityFromCityScreen();
  // The Add City sheet is no longer shown (its window may stay, hidden, with its program).
  bool SheetClosed();
  static std::u16string SourceName(DWORD id);
  static DWORD CityValue(DWORD cityId, LPCWSTR name);
  // The name the favourite is stored under.
  static std::u16string StoredName(DWORD cityId);
  static bool HasRequest(DWORD request);
  // The options program's sheet ("QOR Weather", like the weather program's own window), once shown.
  HWND WaitForOptionsSheet();
  // From the weather page: the City screen's menu, "Options".
  bool OpenOptionsFromCityScreen();
  // The Start menu's first entry, Today: the home screen in front (rows of 20 device-independent
  // pixels under the task bar).
  bool ShowHomeScreen();
  // Whether two pictures have the same pixels inside the rectangle.
  static bool SameIn(const Picture& a, const Picture& b, const RECT& r);
  // The screen as it is now, kept as pictures/journey_<name>.png: for the globe, which turns and
  // plays its layer's frames and so never leaves the screen quiet for Look to wait for.
  Picture Glimpse(const std::string& name);
  static bool Logged(size_t from, const std::string& part);
};

}  // namespace qor::test
