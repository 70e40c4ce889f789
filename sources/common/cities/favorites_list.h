// The favourites: at most ten cities in the user's order, kept under HKEY_CURRENT_USER
// "...\QOR Weather\Cities" ("Order" holds their identifiers) and shared with the Today item
// under the "NimbraFavoritesList" mutex.
#pragma once

#include "cities/cities_list.h"
#include "cities/favorite_city.h"

#define MAX_FAVORITES 10

class CFavoritesList : public CCitiesList {
 public:
  // Reloads the custom cities first, then every favourite of "Order" that has a usable source.
  void Load();
  // Writes "Order" (deleted when the list is empty).
  void Save();
  // Appends the city (the list takes it), saves it and the order.
  void Add(CFavoriteCity* city);
  void MoveUp(int index);
  void MoveDown(int index);
  void MoveToTop(int index);
  // Deletes the city; its key goes too unless a custom city has the same identifier.
  void Remove(int index);
  void RemoveById(DWORD id);

  CFavoriteCity* GetAt(int index) const { return static_cast<CFavoriteCity*>(CCitiesList::GetAt(index)); }
  CFavoriteCity* FindById(DWORD id) const { return static_cast<CFavoriteCity*>(CCitiesList::FindById(id)); }

 private:
  void SwapAndSave(int a, int b);
};

CFavoritesList& GetFavoritesList();
// Removes favourites from the end until ten are left.
void TrimFavorites();
