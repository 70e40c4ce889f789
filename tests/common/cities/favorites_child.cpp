// The other process of the favourites test: binds the stand-in service of the device it runs
// on, loads the favourites and adds city 22 with source 1.
#include "binding/weather_globals.h"
#include "cities/favorites_list.h"

#include <win/modules.h>

int main() {
  if (GetWeatherGlobals().Load() != S_OK) return 2;
  auto addSource = reinterpret_cast<void (*)(INT32, LPCWSTR, INT32)>(
      GetProcAddressA(GetWeatherGlobals().GetModule(), "FakeService_AddSource"));
  if (!addSource) return 3;
  addSource(1, u"Built-in", 31);
  CFavoritesList& list = GetFavoritesList();
  list.Load();
  auto* city = new CFavoriteCity;
  city->id = 22;
  city->Name = u"Theirs";
  if (!city->SetSource(1, TRUE, u"00022")) return 4;
  list.Add(city);
  return list.GetCount() == 2 ? 0 : 5;
}
