/*
 * Keeps the user-defined cities, read from the favourites' registry key by taking only the ids at
 * or above the base. Load rebuilds the list under the favourites' mutex. CreateCity hands out ids
 * above the highest one seen. Add saves a city before the list takes ownership of it.
 */
#include "cities/custom_cities.h"

#include "cities/favorite_city.h"
#include "cities/favorites_list.h"
#include "registry/key_tree.h"
#include "registry/mutex_lock.h"
#include "registry/vo_registry.h"

#include <win/text.h>

#include <algorithm>
#include <new>

CCustomCitiesList& GetCustomCitiesList() {
  static CCustomCitiesList list;
  return list;
}

void CCustomCitiesList::Load() {
  CMutexLock lock(FAVORITES_LIST_MUTEX);
  if (!lock.IsHeld()) return;  // the list read before stays
  RemoveAll();
  m_highestId = CUSTOM_CITY_BASE;
  CVORegistry cities(HKEY_CURRENT_USER, QOR_CITIES_KEY, FALSE, FALSE, 0xF003F);
  if (!cities.GetKey()) return;
  CString name;
  for (BOOL more = cities.EnumFirstKey(name); more; more = cities.EnumNextKey(name)) {
    DWORD id = 0;
    // Keys below the base, and names that are not plain numbers, are skipped.
    if (!ParseDecimalKeyName(name, &id) || id < CUSTOM_CITY_BASE) continue;
    std::unique_ptr<CQorCity> city(new (std::nothrow) CQorCity);
    if (!city) break;
    if (city->Load(cities, id)) Append(std::move(city));
    // Raised even when the city fails to load, so CreateCity never hands out the id of a key that
    // exists.
    m_highestId = std::max(m_highestId, id);
  }
  // Stable, so names equal when case is ignored keep the order in which their keys were
  // enumerated.
  std::stable_sort(m_cities.begin(), m_cities.end(),
                   [](const auto& a, const auto& b) { return _wcsicmp(a->Name, b->Name) < 0; });
}

CQorCity* CCustomCitiesList::CreateCity() {
  auto* city = new (std::nothrow) CQorCity;
  if (!city) return nullptr;
  city->id = ++m_highestId;
  return city;
}

BOOL CCustomCitiesList::SaveCity(CQorCity* city) {
  if (!city) return FALSE;
  CVORegistry cities(HKEY_CURRENT_USER, QOR_CITIES_KEY, TRUE, TRUE, 0xF003F);
  return cities.GetKey() ? city->Save(cities) : FALSE;
}

BOOL CCustomCitiesList::Add(CQorCity* city) {
  if (!city) return FALSE;
  if (!SaveCity(city)) return FALSE;
  Append(std::unique_ptr<CQorCity>(city));
  m_highestId = std::max(m_highestId, city->id);
  return TRUE;
}

void CCustomCitiesList::Remove(int index) {
  if (index < 0 || index >= GetCount()) return;
  const DWORD id = GetAt(index)->id;
  RemoveAt(index);
  // A favourite with the same id still uses the key, so the key is deleted only when no favourite
  // has that id.
  if (!GetFavoritesList().FindById(id)) {
    DeleteKeyTree(HKEY_CURRENT_USER, CityKeyPath(id));
    RegFlushKey(HKEY_CURRENT_USER);
  }
}
