/*
 * Finds a city in the list by its id or its pointer, and builds a city's key path from its decimal
 * id.
 */
#include "cities/cities_list.h"

#include <win/text.h>

CQorCity* CCitiesList::FindById(DWORD id) const {
  // Id 0 is never searched for, so it matches no city.
  if (id == 0) return nullptr;
  for (const auto& city : m_cities)
    if (city->id == id) return city.get();
  return nullptr;
}

int CCitiesList::IndexOf(const CQorCity* city) const {
  for (size_t i = 0; i < m_cities.size(); ++i)
    if (m_cities[i].get() == city) return static_cast<int>(i);
  return -1;
}

CString CityKeyPath(DWORD id) {
  WCHAR name[16];
  swprintf(name, 16, u"%u", id);
  return CString(QOR_CITIES_KEY u"\\") + name;
}
