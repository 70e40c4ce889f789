// What the by-country page lists: a drop list of the recently chosen countries, a separator and
// every country by name; for the one country chosen by state a list of its states; then the
// cities of the country or state. It remembers the last city added and the recent countries in
// the program settings ("Add City Options": "city" and "cnt0", "cnt1", ...).
#pragma once

#include <win/cstring.h>

#include <vector>

class CFastDB;
class CClientConfig;
class CQorCity;

// The separator between the recent countries and the full list.
#define RECENT_COUNTRIES_SEPARATOR u"----------------"
#define MAX_RECENT_COUNTRIES 10

class CCountryChooser {
 public:
  explicit CCountryChooser(const CFastDB* database) : m_database(database) {}

  // The last city added (to preselect with its country and state) and the recent countries;
  // without any recent country the default ones.
  void LoadSettings(const CClientConfig& config);
  static const std::vector<DWORD>& DefaultRecentCountries();

  // Rebuilds the drop list's entries, dropping recent countries the database lacks; returns
  // the position to select (the preselected country's, else 0), or -1 for an empty list.
  int FillCountries();
  const std::vector<CString>& GetCountryEntries() const { return m_countries; }
  // The country at a drop-list position; null for the separator and positions out of range.
  const BYTE* CountryAt(int position) const;

  // Chooses the country at the position and forgets the state; true when the country is chosen
  // by state.
  bool ChooseCountry(int position);
  const BYTE* GetChosenCountry() const { return m_country; }

  // The chosen country's states by name; returns the position to select (the preselected
  // state's, else 0), or -1 when there are none.
  int FillStates();
  const std::vector<CString>& GetStateEntries() const { return m_states; }
  // Chooses the state at the position (none for -1 or out of range).
  void ChooseState(int position);
  const BYTE* GetChosenState() const { return m_state; }

  // The chosen state's or country's cities by name; returns their count.
  DWORD FillCities();
  DWORD GetCityCount() const { return m_cityCount; }
  const BYTE* CityAt(DWORD row) const;
  CString GetCityName(DWORD row) const;
  // The row of the city to preselect (used once), -1 when none.
  int TakePreselectedRow();

  // The row a letter key moves the selection to from the selected row, -1 for no move.
  int FindLetterRow(int selectedRow, int key) const;

  // Fills the city of a row (identifier, country, state, name, position, zone), moves its
  // country to the front of the recent ones and saves both in the settings. FALSE for no city.
  BOOL Commit(DWORD row, CQorCity* city, CClientConfig* config);
  // Moves a country of the database to the front of the recent countries, keeping at most ten,
  // and the drop list's entries with it.
  void PushRecentCountry(DWORD countryId);
  const std::vector<DWORD>& GetRecentCountries() const { return m_recent; }

 private:
  const BYTE* FindCountry(DWORD id) const;

  const CFastDB* m_database;
  std::vector<DWORD> m_recent;
  std::vector<CString> m_countries;
  std::vector<CString> m_states;
  const BYTE* m_country = nullptr;
  const BYTE* m_state = nullptr;
  DWORD m_cityIndex = 0;
  DWORD m_cityFirst = 0;
  DWORD m_cityCount = 0;
  DWORD m_stateFirst = 0;
  DWORD m_stateCount = 0;
  DWORD m_preselectCity = 0;
  DWORD m_preselectCountry = 0;
  DWORD m_preselectState = 0;
};
