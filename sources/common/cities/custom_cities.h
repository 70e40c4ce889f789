// The cities the user defined, stored beside the favourites with identifiers from
// 1,000,000,000 on; loaded before the favourites and sorted by name.
#pragma once

#include "cities/cities_list.h"

class CCustomCitiesList : public CCitiesList {
 public:
  // Rereads every custom city under the favourites' mutex.
  void Load();
  // A new unsaved city with the next identifier (the identifier is used up either way).
  CQorCity* CreateCity();
  // Saves the city and appends it (the list takes it); FALSE when it could not be saved.
  BOOL Add(CQorCity* city);
  BOOL SaveCity(CQorCity* city);
  // Deletes the city; its key stays when a favourite has the same identifier.
  void Remove(int index);
  DWORD GetHighestId() const { return m_highestId; }

 private:
  DWORD m_highestId = CUSTOM_CITY_BASE;
  static constexpr DWORD CUSTOM_CITY_BASE = 1000000000u;
};

CCustomCitiesList& GetCustomCitiesList();
