// The choices and the checks of the custom-city dialog: time zones ordered from west to east,
// countries by name, states for the country chosen by state, the zone of a country's reference
// city, and the validation that turns the entered values into a city.
#pragma once

#include <win/cstring.h>

#include <vector>

class CFastDB;
class CQorCity;

// "(GMT+hh:mm) name" for a zone with that bias (UTC = local time + bias).
CString FormatTimezoneEntry(LONG bias, LPCWSTR name);

// What the dialog's controls hold when the user confirms.
struct CUSTOM_CITY_ENTRY {
  CString name;
  int country = -1;   // drop-list positions, -1 = none
  int state = -1;
  int timezone = -1;
  CString latitudeDegrees, latitudeMinutes, longitudeDegrees, longitudeMinutes;
  bool south = false;
  bool west = false;
};

// A refused entry: the message (to translate) and the control to focus.
struct CUSTOM_CITY_ERROR {
  LPCWSTR message = nullptr;
  int control = 0;
};

class CCustomCityForm {
 public:
  explicit CCustomCityForm(const CFastDB* database) : m_database(database) {}

  // Every zone of the database, larger bias first, equal biases by name ignoring case.
  void FillTimezones();
  const std::vector<CString>& GetTimezoneEntries() const { return m_timezoneTexts; }
  // The first position of the zone with that identifier, 0 when none.
  int TimezonePosition(DWORD timezoneId) const;
  // The identifier of the zone at a position, 0 when none is there.
  DWORD TimezoneIdAt(int position) const;

  // Every country by name; returns the position of the country with that identifier, 0 when none.
  int FillCountries(DWORD countryId);
  const std::vector<CString>& GetCountryEntries() const { return m_countryTexts; }
  const BYTE* CountryAt(int position) const;

  // The states of the country at the position when it is chosen by state; returns the position
  // of the state with that identifier (0 when none), -1 when the list is empty.
  int FillStates(int countryPosition, DWORD stateId);
  const std::vector<CString>& GetStateEntries() const { return m_stateTexts; }
  const BYTE* StateAt(int position) const;

  // The position of the zone of the country's reference city, -1 when it has none.
  int CountryTimezonePosition(int countryPosition) const;

  // Checks the entry in order (name, country, zone, latitude, longitude) and stores it into the
  // city; FALSE with the error filled when a value is refused. A favourite being renamed may
  // keep an empty name.
  BOOL Validate(const CUSTOM_CITY_ENTRY& entry, bool favouriteEdit, CQorCity* city, CUSTOM_CITY_ERROR* error) const;

 private:
  const CFastDB* m_database;
  std::vector<const BYTE*> m_timezones;
  std::vector<CString> m_timezoneTexts;
  std::vector<CString> m_countryTexts;
  std::vector<CString> m_stateTexts;
  DWORD m_stateFirst = 0;
  DWORD m_stateCount = 0;
};
