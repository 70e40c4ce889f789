/*
 * Keeps the favourite cities in the order stored in the "Order" value under the cities key. Load
 * rebuilds the list from that value, and Add, the moves and Remove each write the order back
 * through Save. Load and Save run only while they hold the favourites mutex. Load refreshes the
 * custom cities first, and Remove checks that list before it deletes a city's key, so a key shared
 * with a custom city survives.
 */
#include "cities/favorites_list.h"

#include "cities/custom_cities.h"
#include "registry/key_tree.h"
#include "registry/mutex_lock.h"
#include "registry/vo_registry.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

CFavoritesList& GetFavoritesList() {
  static CFavoritesList list;
  return list;
}

void CFavoritesList::Load() {
  // This runs before the mutex is taken, so the custom cities are refreshed even when the
  // favourites cannot be.
  GetCustomCitiesList().Load();
  CMutexLock lock(FAVORITES_LIST_MUTEX);
  if (!lock.IsHeld()) return;  // the list read before stays
  // Screens keep the favourites they show: a city that is still followed keeps its object, read
  // afresh; only the cities that went are deleted (when this function returns).
  std::vector<std::unique_ptr<CQorCity>> previous = std::move(m_cities);
  // Past this point the list starts empty. A missing key or an unreadable "Order" leaves no
  // favourites, and every object in previous is destroyed.
  m_cities.clear();
  // Hands back the kept object of that id with its base fields, label, chosen source and sources
  // reset, so Load refills it as if it were new. It returns null when no object is kept.
  auto reuse = [&previous](DWORD id) -> std::unique_ptr<CFavoriteCity> {
    for (auto& kept : previous)
      if (kept && kept->id == id) {
        std::unique_ptr<CFavoriteCity> city(static_cast<CFavoriteCity*>(kept.release()));
        static_cast<CQorCity&>(*city) = CQorCity();
        city->Label.Empty();
        city->ChosenSource = 0;
        city->ClearSources();
        return city;
      }
    return nullptr;
  };
  CVORegistry cities(HKEY_CURRENT_USER, QOR_CITIES_KEY, FALSE, FALSE, 0xF003F);
  if (!cities.GetKey()) return;
  DWORD size = 0;
  // "Order" is a packed array of 4-byte identifiers. A value shorter than one identifier loads
  // nothing.
  if (!cities.GetBinary(u"Order", nullptr, &size) || size < 4) return;
  std::vector<BYTE> order(size);
  if (!cities.GetBinary(u"Order", order.data(), &size)) return;
  // Trailing bytes that do not make a whole identifier are ignored; for example, a size of 10
  // reads two identifiers.
  for (DWORD at = 0; at + 4 <= size; at += 4) {
    DWORD id;
    std::memcpy(&id, order.data() + at, 4);
    if (id == 0) continue;
    std::unique_ptr<CFavoriteCity> city = reuse(id);
    if (!city) city.reset(new (std::nothrow) CFavoriteCity);
    // When allocation fails, loading stops and the cities already appended are kept.
    if (!city) break;
    // A city whose Load fails is dropped here and is destroyed with its unique_ptr.
    if (city->Load(cities, id)) Append(std::move(city));
  }
}

void CFavoritesList::Save() {
  CMutexLock lock(FAVORITES_LIST_MUTEX);
  if (!lock.IsHeld()) return;
  std::vector<DWORD> ids;
  for (int i = 0; i < GetCount(); ++i) ids.push_back(GetAt(i)->id);
  // Unlike Load, Save opens the key with both flags TRUE.
  CVORegistry cities(HKEY_CURRENT_USER, QOR_CITIES_KEY, TRUE, TRUE, 0xF003F);
  if (!cities.GetKey()) return;
  // Each identifier is written as 4 bytes in list order. An empty list removes the value instead.
  if (!ids.empty())
    cities.SetBinary(u"Order", ids.data(), static_cast<DWORD>(ids.size() * 4));
  else
    RegDeleteValueW(cities, u"Order");
}

void CFavoritesList::Add(CFavoriteCity* city) {
  if (!city) return;
  // The list owns the city from here; it is then written to its own key before the order is saved.
  Append(std::unique_ptr<CQorCity>(city));
  city->SaveToRegistry();
  Save();
}

void CFavoritesList::SwapAndSave(int a, int b) {
  Swap(a, b);
  Save();
}

void CFavoritesList::MoveUp(int index) {
  if (index > 0 && index < GetCount()) SwapAndSave(index - 1, index);
}

void CFavoritesList::MoveDown(int index) {
  if (index >= 0 && index < GetCount() - 1) SwapAndSave(index, index + 1);
}

void CFavoritesList::MoveToTop(int index) {
  if (index < 0 || index >= GetCount()) return;
  // Bubbles the city up by adjacent swaps, so the cities above it keep their order. From index 3
  // the swaps are (3,2), (2,1) and (1,0), and each one saves.
  for (int k = index; k >= 1; --k) SwapAndSave(k, k - 1);
  Save();
}

void CFavoritesList::Remove(int index) {
  if (index < 0 || index >= GetCount()) return;
  // The identifier is read before RemoveAt, because the object is no longer reachable through the
  // list afterwards.
  const DWORD id = GetAt(index)->id;
  RemoveAt(index);
  // A custom city with the same identifier shares this key, so the key is deleted only when no
  // such city exists.
  if (!GetCustomCitiesList().FindById(id)) {
    DeleteKeyTree(HKEY_CURRENT_USER, CityKeyPath(id));
    RegFlushKey(HKEY_CURRENT_USER);
  }
  Save();
}

void CFavoritesList::RemoveById(DWORD id) {
  if (id == 0) return;
  // Only the first city with that identifier is removed.
  for (int i = 0; i < GetCount(); ++i)
    if (GetAt(i)->id == id) {
      Remove(i);
      return;
    }
}

void TrimFavorites() {
  CFavoritesList& list = GetFavoritesList();
  while (list.GetCount() > MAX_FAVORITES) list.Remove(list.GetCount() - 1);
}
